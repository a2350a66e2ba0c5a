# The month-by-month contribution export (个人历月信息): title into D1, the 15 column
# captions into row 3, one row per person and month from row 4 (单位号 ... 备注).
workbook 个人历月信息.xlsx
sheet sheet1
style title  font=黑体 size=16 bold valign=center
style header font=宋体 size=11 bold border=thin align=center valign=center wrap fill=D9D9D9
style data   font=宋体 size=11
width A 8 data
width B 24 data
width C:E 10 data
width F 21 data
width G:N 11 data
width O 16 data
height 1 30
cell D1 title
height 3 30
cell A3 header
cell B3 header
cell C3 header
cell D3 header
cell E3 header
cell F3 header
cell G3 header
cell H3 header
cell I3 header
cell J3 header
cell K3 header
cell L3 header
cell M3 header
cell N3 header
cell O3 header
landscape
paper a4
fit 1 0
repeat 1:3
freeze A4
