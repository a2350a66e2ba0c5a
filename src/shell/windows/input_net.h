#pragma once
// Login of the network mode: the picked name becomes the current user once its
// password is right, so that the administrator's tools are reachable in network mode
// too.
#include "shell/windows/login_window.h"

namespace tas {

class input_net : public LoginWindow
{
    Q_OBJECT
public:
    input_net();

protected:
    void pickedName(const QString &) override {}
    void passwordAccepted(const QString &name) override;
    QString menuForm() const override;
};

} // namespace tas
