# The four-fund breakdown of one unit (单位四金分解表): the program writes the unit's
# name into C3, its code into B5 and the period into H5; row 8 is the pattern row that
# every person's row and the total row receive (column L, the signature, stays empty).
workbook 四金分解表.xlsx
sheet sheet1
style title  font=黑体 size=16 bold align=center valign=center
style head   font=宋体 size=11
style header font=宋体 size=10 bold align=center valign=center border=thin wrap
style text   font=宋体 size=10 border=thin
style amount font=宋体 size=10 border=thin numfmt=0.00
width A 8
width B 10
width C:K 10
width L 8
width M 11
width N 10
height 1 28
merge A1:M1 title "单位四金分解表"
cell B3 head "单位名称："
cell C3 head
cell A5 head "编号："
cell B5 head
cell G5 head "结算月份："
cell H5 head
height 7 30
cell A7 header "工号"
cell B7 header "姓名"
cell C7 header "缴费基数"
cell D7 header "单位养老"
cell E7 header "个人养老"
cell F7 header "单位失业"
cell G7 header "个人失业"
cell H7 header "单位医疗"
cell I7 header "个人医疗"
cell J7 header "单位公积金"
cell K7 header "个人公积金"
cell L7 header "签字"
cell M7 header "合计"
cell A8 text
cell B8 text
cell C8 amount
cell D8 amount
cell E8 text
cell F8 amount
cell G8 text
cell H8 amount
cell I8 text
cell J8 amount
cell K8 amount
cell L8 text
cell M8 amount
landscape
paper a4
fit 1 0
