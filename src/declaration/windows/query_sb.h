#pragma once
// The pension-and-unemployment declarations of closed months.
#include "declaration/windows/declaration_history.h"

namespace tas {

class query_sb : public DeclarationHistory
{
    Q_OBJECT
public:
    query_sb();

protected:
    QStringList printedLines() const override;

private:
    QPushButton *Command1 = nullptr; // 报表输出
    QPushButton *Command2 = nullptr; // 退出
};

} // namespace tas
