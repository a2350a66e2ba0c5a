#pragma once
// The month-by-month contribution query: the employees selected by the criteria, with
// their contributions of every closed month.
#include "reference/windows/query_gr.h"

namespace tas {

class qy_grbfz : public EmployeeQueryDialog
{
    Q_OBJECT
public:
    qy_grbfz();

protected:
    PackedRows runQuery() const override;
    void fill(Worksheet &ws, const PackedRows &rs) const override;
};

} // namespace tas
