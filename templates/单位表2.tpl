# A unit's monthly statement (单位明细帐): the program writes the period into C2, the
# unit's name into B3 and its code into E3, and the amounts into columns C and F of
# the lines below; everything else is the form.
workbook 单位表2.xlsx
sheet sheet1
style title  font=黑体 size=16 bold align=center valign=center
style head   font=宋体 size=11
style group  font=宋体 size=11 bold border=thin fill=D9D9D9
style caption font=宋体 size=11 border=thin
style amount font=宋体 size=11 border=thin align=right
width A 4
width B 26
width C 14 amount
width D 3
width E 26
width F 14 amount
height 1 30
merge A1:F1 title "单位社会保险费明细帐"
cell B2 head "结算月份："
cell C2 head
cell B3 head
cell E3 head
cell B4 group "养老保险"
cell C4 group
cell E4 group "医疗保险（续）"
cell F4 group
cell B5 caption "月工资总额"
cell B6 caption "单位缴费率%"
cell B7 caption "单位补缴总额"
cell B8 caption "单位缴纳总额（含调整）"
cell B10 caption "个人缴费率%"
cell B11 caption "个人缴费总额"
cell B12 caption "个人补缴总额"
cell B13 caption "养老保险缴纳合计"
cell B14 group "医疗保险"
cell C14 group
cell B15 caption "月工资总额"
cell B16 caption "单位缴费率%"
cell B17 caption "地方附加医疗单位缴费率%"
cell B18 caption "单位补缴总额"
cell B19 caption "单位缴纳总额（含调整）"
cell E5 caption "个人缴费率%"
cell E6 caption "个人缴费总额"
cell E7 caption "个人补缴总额"
cell E8 caption "医疗保险缴纳合计"
cell E9 group "失业保险"
cell F9 group
cell E10 caption "月工资总额"
cell E11 caption "单位缴费率%"
cell E12 caption "单位补缴总额"
cell E13 caption "单位缴纳总额（含调整）"
cell E15 caption "个人缴费率%"
cell E16 caption "个人缴费总额"
cell E17 caption "个人补缴总额"
cell E18 caption "失业保险缴纳合计"
cell E20 caption "其他一次性支出(社保）"
cell E21 caption "本月社保支出"
cell B22 group "公积金"
cell C22 group
cell B23 caption "单位公积金总额"
cell E23 caption "个人公积金总额"
cell E24 caption "本月公积金支出"
cell B25 group "单位预存帐户"
cell C25 group
cell B26 caption "上月结余"
cell B27 caption "本月新增"
cell E26 caption "本月支出"
cell E27 caption "本月结余"
portrait
paper a4
fit 1 1
center
