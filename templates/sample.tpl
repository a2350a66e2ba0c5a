# The test template of the workbook layer: a title over a merged range, a styled
# header row, a pattern row with a formula (row 4) and a note over a merged range.
workbook sample.xlsx
sheet sheet1
style title  font=黑体 size=16 bold align=center valign=center
style header font=宋体 size=11 bold border=thin align=center fill=D9D9D9
style text   font=宋体 size=11 border=thin numfmt=@
style money  font=宋体 size=11 border=thin numfmt=0.00
style note   font=宋体 size=9 italic
width A 12
width B 10
width C:E 14
height 1 28
merge A1:E1 title "样例报表"
cell A3 header "工号"
cell B3 header "姓名"
cell C3 header "基数"
cell D3 header "费率"
cell E3 header "金额"
height 4 18.75
cell A4 text
cell B4 text
cell C4 money
cell D4 money
formula E4 money "=C4*D4/100"
merge F4:G4 note "备注"
landscape
paper a4
