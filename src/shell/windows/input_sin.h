#pragma once
// Login of the local mode: the picked name becomes the current user at once.
#include "shell/windows/login_window.h"

namespace tas {

class input_sin : public LoginWindow
{
    Q_OBJECT
public:
    input_sin();

protected:
    void pickedName(const QString &name) override;
    void passwordAccepted(const QString &) override {}
    QString menuForm() const override;
};

} // namespace tas
