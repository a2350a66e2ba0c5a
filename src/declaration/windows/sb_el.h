#pragma once
// The medical declaration sheet of the current month.
#include "declaration/windows/declaration_sheet.h"

namespace tas {

class sb_el : public DeclarationSheet
{
    Q_OBJECT
public:
    sb_el();

private:
    QPushButton *Command3 = nullptr; // 保存
    QPushButton *Command1 = nullptr; // 报表输出
    QPushButton *Command2 = nullptr; // 退出
};

} // namespace tas
