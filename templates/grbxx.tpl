# The employee export (个人信息): the program writes the title "职工社会保险名册"
# into D1, the captions of the ticked columns into row 3 from column A and one row
# per employee from row 4; how many columns depends on the user's choice.
workbook grbxx.xlsx
sheet sheet1
style title  font=黑体 size=16 bold valign=center
style header font=宋体 size=11 bold align=center valign=center
style data   font=宋体 size=11
width A:T 14 data
height 1 30
cell D1 title
height 3 20 header
landscape
paper a4
fit 1 0
repeat 1:3
freeze A4
