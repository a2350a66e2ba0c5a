#pragma once
// Text columns of the code tables hold the empty text for an empty box, never NULL:
// an empty QString that is also null would reach the database as NULL through ODBC.
#include <QString>

namespace tas {

inline QString storedText(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace tas
