<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>vd::TestGridModel</name>
    <message>
        <source>Step</source>
        <translation>步骤</translation>
    </message>
    <message>
        <source>Volt. Set</source>
        <translation>设置电压</translation>
    </message>
    <message>
        <source>Curr. Set</source>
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
        <source>Max Value</source>
        <translation>最大值</translation>
    </message>
    <message>
        <source>Min Value</source>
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
</context>
<context>
    <name>vd::TestGridView</name>
    <message>
        <source>Add Row(&amp;X)</source>
        <translation>增加行(&amp;X)</translation>
    </message>
    <message>
        <source>Insert Row(&amp;Y)</source>
        <translation>插入行(&amp;Y)</translation>
    </message>
    <message>
        <source>Delete Row(&amp;Z)</source>
        <translation>删除行(&amp;Z)</translation>
    </message>
</context>
<context>
    <name>vd::TestSetPanel</name>
    <message>
        <source>Total Steps</source>
        <translation>测试步骤总数</translation>
    </message>
    <message>
        <source>Begin Step</source>
        <translation>起始步骤</translation>
    </message>
    <message>
        <source>End Step</source>
        <translation>截止步骤</translation>
    </message>
    <message>
        <source>Volt. set</source>
        <translation>设置电压</translation>
    </message>
    <message>
        <source>Curr. set</source>
        <translation>设置电流</translation>
    </message>
    <message>
        <source>Meas. Item</source>
        <translation>测量项</translation>
    </message>
    <message>
        <source>Max Value</source>
        <translation>最大值</translation>
    </message>
    <message>
        <source>Min Value</source>
        <translation>最小值</translation>
    </message>
    <message>
        <source>Delay</source>
        <translation>延时</translation>
    </message>
    <message>
        <source> ~</source>
        <translation> ～</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
</context>
<context>
    <name>vd::TestRunPanel</name>
    <message>
        <source>Run</source>
        <translation>运行</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Step</source>
        <translation>单步</translation>
    </message>
    <message>
        <source>Clear Result</source>
        <translation>清除实测</translation>
    </message>
    <message>
        <source>Open Scheme</source>
        <translation>打开方案</translation>
    </message>
    <message>
        <source>Save Scheme</source>
        <translation>保存方案</translation>
    </message>
    <message>
        <source>Show Report</source>
        <translation>报表操作</translation>
    </message>
    <message>
        <source>Database Filename</source>
        <translation>保存的数据库名称</translation>
    </message>
</context>
<context>
    <name>vd::AutoTestPage</name>
    <message>
        <source>No reading</source>
        <translation>无读数</translation>
    </message>
    <message>
        <source>Save Auto Test Scheme As</source>
        <translation>自动测试方案另存为</translation>
    </message>
    <message>
        <source>Open Auto Test Scheme File</source>
        <translation>打开自动测试方案文件</translation>
    </message>
</context>
<context>
    <name>vd::TestParaFile</name>
    <message>
        <source>File error: %1 is not an auto test scheme, nothing was changed.</source>
        <translation>文件错误：%1 不是自动测试方案，未做任何更改。</translation>
    </message>
    <message>
        <source>File error, save failed!</source>
        <translation>文件错误，保存失败！</translation>
    </message>
    <message>
        <source>The file %1 does not exist.</source>
        <translation>文件 %1 不存在。</translation>
    </message>
    <message>
        <source>Cannot read the file %1.</source>
        <translation>无法读取文件 %1。</translation>
    </message>
</context>
<context>
    <name>vd::AutoTestMessages</name>
    <message>
        <source>The instrument is not connected: the test was not started.</source>
        <translation>仪器未连接：测试没有开始。</translation>
    </message>
    <message>
        <source>Step %1: the set voltage or current is negative or above the maximum (%2 V, %3 A). The test was not started.</source>
        <translation>步骤 %1：设置电压或电流为负值或超过最大值（%2 V，%3 A）。测试没有开始。</translation>
    </message>
    <message>
        <source>Step %1: the delay is negative or too long to wait for. The test was not started.</source>
        <translation>步骤 %1：延时为负值或过长，无法等待。测试没有开始。</translation>
    </message>
    <message>
        <source>The link to the instrument was lost: the test was stopped and nothing was recorded.</source>
        <translation>与仪器的连接已断开：测试已停止，没有保存任何记录。</translation>
    </message>
    <message>
        <source>Pass the test!</source>
        <translation>测试通过！</translation>
    </message>
    <message>
        <source>Fail the test!</source>
        <translation>测试失败！</translation>
    </message>
</context>
<context>
    <name>vd::TestSchemeFile</name>
    <message>
        <source>The auto test scheme %1 has no step to run.</source>
        <translation>自动测试方案 %1 中没有可运行的步骤。</translation>
    </message>
</context>
</TS>
