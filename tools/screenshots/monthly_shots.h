#pragma once
#include <QPixmap>
#include <QString>
#include <functional>

// Draws the month's entry windows into OUT, one PNG per form name.
bool monthlyShots(const QString &out, std::function<QPixmap(const QPixmap &, const QString &)> withCaption);
