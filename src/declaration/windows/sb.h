#pragma once
// The pension-and-unemployment declaration sheet of the current month.
#include "declaration/windows/declaration_sheet.h"

namespace tas {

class sb : public DeclarationSheet
{
    Q_OBJECT
public:
    sb();

private:
    QPushButton *Command1 = nullptr; // 保存
    QPushButton *Command3 = nullptr; // 报表输出
    QPushButton *Command2 = nullptr; // 退出
};

} // namespace tas
