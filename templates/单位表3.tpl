# The apportionment workbook (单位表3): the program renames the three sheets and writes
# every cell itself: unit blocks with persons and totals on sheet1, the persons with
# differences on sheet2, the units with differences on sheet3.
workbook 单位表3.xlsx
sheet sheet1
style data font=宋体 size=10
width A:B 10 data
width C:D 10 data
width E 20 data
width F:P 11 data
landscape
paper a4
fit 1 0
sheet sheet2
style data font=宋体 size=10
width A:D 10 data
width E 20 data
width F:M 12 data
landscape
paper a4
fit 1 0
sheet sheet3
style data font=宋体 size=10
width A 10 data
width B 24 data
width C:M 12 data
landscape
paper a4
fit 1 0
