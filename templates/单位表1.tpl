# The prepaid accounts (单位预存帐户): the program writes the title into B1, the
# captions into row 3 (columns A to J) and one row per account from row 4.
workbook 单位表1.xlsx
sheet sheet1
style title  font=黑体 size=16 bold valign=center
style header font=宋体 size=11 bold align=center valign=center border=thin
style data   font=宋体 size=11
width A 10 data
width B 28 data
width C:H 14 data
width I:J 14 data
height 1 30
cell B1 title
height 3 20 header
landscape
paper a4
fit 1 0
repeat 1:3
freeze A4
