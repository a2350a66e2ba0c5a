# The annual list export (年度清算): title into D1, the six column captions into row 3,
# one row per employee of the list from row 4 (单位编码 ... 平均工资).
workbook zip.xlsx
sheet sheet1
style title  font=黑体 size=16 bold valign=center
style header font=宋体 size=11 bold border=thin align=center valign=center wrap fill=D9D9D9
style data   font=宋体 size=11
style text   font=宋体 size=11 numfmt=@
width A 10 text
width B 10 text
width C 12 data
width D 22 text
width E 18 data
width F 14 data
height 1 30
cell D1 title
height 3 30
cell A3 header
cell B3 header
cell C3 header
cell D3 header
cell E3 header
cell F3 header
portrait
paper a4
fit 1 0
repeat 1:3
freeze A4
