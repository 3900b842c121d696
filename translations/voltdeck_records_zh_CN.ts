<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>vd::RecordDatabase</name>
    <message>
        <source>File error, save failed!</source>
        <translation>文件错误，保存失败！</translation>
    </message>
    <message>
        <source>File error: %1 is not a test record file, nothing was read.</source>
        <translation>文件错误：%1 不是测试记录文件，未读取任何记录。</translation>
    </message>
</context>
<context>
    <name>vd::RecordTableModel</name>
    <message>
        <source>No.</source>
        <translation>序号</translation>
    </message>
    <message>
        <source>DateTime</source>
        <translation>日期</translation>
    </message>
    <message>
        <source>Voltage Setting</source>
        <translation>设置电压</translation>
    </message>
    <message>
        <source>Current Setting</source>
        <translation>设置电流</translation>
    </message>
    <message>
        <source>Meas. Item</source>
        <translation>测量项</translation>
    </message>
    <message>
        <source>Actual Value</source>
        <translation>实际值</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>最大值</translation>
    </message>
    <message>
        <source>Min</source>
        <translation>最小值</translation>
    </message>
    <message>
        <source>Delay(S)</source>
        <translation>延时(S)</translation>
    </message>
    <message>
        <source>Pass</source>
        <translation>通过</translation>
    </message>
    <message>
        <source>Station</source>
        <translation>工位</translation>
    </message>
</context>
<context>
    <name>vd::QueryReportWindow</name>
    <message>
        <source>Query and Report</source>
        <translation>查询打印</translation>
    </message>
    <message>
        <source> Select File</source>
        <translation> 选择文件</translation>
    </message>
    <message>
        <source> Delete Table</source>
        <translation> 删除表文件</translation>
    </message>
    <message>
        <source>Save To Excel</source>
        <translation>导出到Excel</translation>
    </message>
    <message>
        <source>Save To Word</source>
        <translation>导出到Word</translation>
    </message>
    <message>
        <source>Save To CSV</source>
        <translation>导出到CSV</translation>
    </message>
    <message>
        <source> Begin Date</source>
        <translation> 起始日期</translation>
    </message>
    <message>
        <source> End Date</source>
        <translation> 截止日期</translation>
    </message>
    <message>
        <source> Query</source>
        <translation> 重新查询</translation>
    </message>
    <message>
        <source> Delete Record</source>
        <translation> 删除记录</translation>
    </message>
    <message>
        <source> Preview</source>
        <translation> 打印预览</translation>
    </message>
    <message>
        <source> Print</source>
        <translation> 快速打印</translation>
    </message>
    <message>
        <source>The deleted Autotest data cannot be recovered.
Do you want to continue?</source>
        <translation>删除自动测试数据不可恢复！
是否继续？</translation>
    </message>
    <message>
        <source>The deleted autotest files cannot be recovered.
Do you want to continue?</source>
        <translation>删除自动测试表文件不可恢复！
是否继续？</translation>
    </message>
    <message>
        <source>%1 could not be deleted: %2</source>
        <translation>无法删除 %1：%2</translation>
    </message>
    <message>
        <source>%1 could not be saved: %2</source>
        <translation>无法保存 %1：%2</translation>
    </message>
    <message>
        <source>%1 was saved in %2, because the program's folder is not writable.</source>
        <translation>%1 已保存在 %2，因为程序所在文件夹不可写。</translation>
    </message>
    <message>
        <source>%1 was saved, but no program to open it was found.</source>
        <translation>%1 已保存，但没有找到可以打开它的程序。</translation>
    </message>
    <message>
        <source>AutoTest Record</source>
        <translation>自动测试记录</translation>
    </message>
    <message>
        <source>All stations</source>
        <translation>全部工位</translation>
    </message>
    <message>
        <source>Asking the record server...</source>
        <translation>正在查询记录服务器...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>vd::GoNGReport</name>
    <message>
        <source>The report could not be written to %1.</source>
        <translation>报表无法写入 %1。</translation>
    </message>
</context>
<context>
    <name>vd::ReportPreviewDialog</name>
    <message>
        <source>First page</source>
        <translation>第一页</translation>
    </message>
    <message>
        <source>Previous page</source>
        <translation>上一页</translation>
    </message>
    <message>
        <source>Next page</source>
        <translation>下一页</translation>
    </message>
    <message>
        <source>Last page</source>
        <translation>最后一页</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>缩小</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>放大</translation>
    </message>
    <message>
        <source>Fit width</source>
        <translation>适合宽度</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>打印</translation>
    </message>
    <message>
        <source>Save as PDF</source>
        <translation>保存为PDF</translation>
    </message>
    <message>
        <source>The report could not be printed on %1.</source>
        <translation>报表无法在 %1 上打印。</translation>
    </message>
</context>
<context>
    <name>vd::ReportPrinting</name>
    <message>
        <source>No printer is set up.</source>
        <translation>没有设置打印机。</translation>
    </message>
    <message>
        <source>The report could not be printed on %1.</source>
        <translation>报表无法在 %1 上打印。</translation>
    </message>
</context>
</TS>
