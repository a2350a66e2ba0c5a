# The medical declaration (医疗结算表): the program writes the period into D4 and the
# lines 1 to 10 into F7:F16; every other cell is fixed here.
workbook 医疗结算表.xlsx
sheet sheet1
style title   font=黑体 size=16 bold align=center valign=center
style form    font=宋体 size=10 align=right
style label   font=宋体 size=11 bold align=right
style period  font=宋体 size=11 bold numfmt=@
style header  font=宋体 size=11 bold border=thin align=center valign=center fill=D9D9D9
style caption font=宋体 size=11 border=thin valign=center
style value   font=宋体 size=11 border=thin align=right valign=center
style foot    font=宋体 size=10
width A:E 9
width F 20
height 1 30
merge A1:F1 title "Norvale市城镇职工医疗保险费申报结算表"
cell F2 form "在职"
merge A4:C4 label "所属年月："
cell D4 period
merge A6:E6 header "项目"
cell F6 header "金额（元）"
merge A7:E7 caption "1.单位缴纳医疗保险费缴费基数"
merge A8:E8 caption "2.补缴历年医疗保险费工资总额"
merge A9:E9 caption "3.基本医疗保险费单位缴费率%"
merge A10:E10 caption "4.基本医疗保险费单位缴费额"
merge A11:E11 caption "5.地方附加医疗保险费单位缴费率%"
merge A12:E12 caption "6.地方附加医疗保险费单位缴费额"
merge A13:E13 caption "7.其它应缴医疗保险费金额"
merge A14:E14 caption "8.基本医疗保险费个人缴费总额"
merge A15:E15 caption "9.其中：个人缴费月基数"
merge A16:E16 caption "10.应缴纳医疗保险费总额"
cell F7 value
cell F8 value
cell F9 value
cell F10 value
cell F11 value
cell F12 value
cell F13 value
cell F14 value
cell F15 value
cell F16 value
cell A19 foot "单位（盖章）："
cell D19 foot "经办人："
portrait
paper a4
fit 1 1
center
