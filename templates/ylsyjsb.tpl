# The pension-and-unemployment declaration (养老失业结算表): the program writes the
# period into B4, the pension lines 1 to 8 into B8:B15, the unemployment lines 9 to 16
# into D8:D15 and the total of line 17 into B17; every other cell is fixed here.
workbook 养老失业结算表.xlsx
sheet sheet1
style title   font=黑体 size=16 bold align=center valign=center
style form    font=宋体 size=10 align=right
style label   font=宋体 size=11 bold
style period  font=宋体 size=11 bold numfmt=@
style header  font=宋体 size=11 bold border=thin align=center valign=center fill=D9D9D9
style caption font=宋体 size=11 border=thin valign=center
style value   font=宋体 size=11 border=thin align=right valign=center
style foot    font=宋体 size=10
width A 32
width B 18
width C 32
width D 18
height 1 30
merge A1:D1 title "Norvale市职工社会保险基金结算表"
cell D2 form "养1（缴纳表）   在职"
cell A4 label "所属年月："
cell B4 period
merge A6:B6 header "养老保险"
merge C6:D6 header "失业保险"
cell A7 header "项目"
cell B7 header "金额（元）"
cell C7 header "项目"
cell D7 header "金额（元）"
cell A8 caption "1.养老保险缴费基数"
cell A9 caption "2.补缴历年养保缴费工资总额"
cell A10 caption "3.养老保险单位缴费率%"
cell A11 caption "4.单位应缴养老保险费金额"
cell A12 caption "5.其他应缴养老保险费金额"
cell A13 caption "6.养老保险费个人缴费总额"
cell A14 caption "7.其中：个人缴费月基数"
cell A15 caption "8.养老保险缴纳合计"
cell C8 caption "9.失业保险缴费基数"
cell C9 caption "10.补缴历年失保缴费工资总额"
cell C10 caption "11.失业保险单位缴费率%"
cell C11 caption "12.单位应缴失业保险费金额"
cell C12 caption "13.其他应缴失业保险费金额"
cell C13 caption "14.失业保险费个人缴费总额"
cell C14 caption "15.其中：个人缴费月基数"
cell C15 caption "16.失业保险缴纳合计"
cell B8 value
cell B9 value
cell B10 value
cell B11 value
cell B12 value
cell B13 value
cell B14 value
cell B15 value
cell D8 value
cell D9 value
cell D10 value
cell D11 value
cell D12 value
cell D13 value
cell D14 value
cell D15 value
cell A17 caption "17应缴纳总金额"
cell B17 value
cell A20 foot "单位（盖章）："
cell C20 foot "经办人："
portrait
paper a4
fit 1 1
center
