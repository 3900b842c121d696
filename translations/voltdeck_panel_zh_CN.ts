<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>vd::KeypadPanel</name>
    <message>
        <source>Set Value</source>
        <translation>设置值</translation>
    </message>
    <message>
        <source>Set Voltage</source>
        <translation>设置电压</translation>
    </message>
    <message>
        <source>Set Current</source>
        <translation>设置电流</translation>
    </message>
    <message>
        <source>ESC</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Enter</source>
        <translation>设置</translation>
    </message>
</context>
<context>
    <name>vd::SetPointControls</name>
    <message>
        <source>Setting Value</source>
        <translation>设置值</translation>
    </message>
    <message>
        <source>Use Mouse wheel , Arrow or Page Up/Down key to change the setting value</source>
        <translation>注意：你可以通过鼠标滚动及方向键或翻页键来设置值</translation>
    </message>
</context>
<context>
    <name>vd::Readouts</name>
    <message>
        <source>Actual Value</source>
        <translation>实际值</translation>
    </message>
</context>
<context>
    <name>vd::SwitchControls</name>
    <message>
        <source>This instrument has no remote sense switch</source>
        <translation>该仪器没有远程量测开关</translation>
    </message>
    <message>
        <source>Output ON</source>
        <translation>输出打开</translation>
    </message>
    <message>
        <source>Output OFF</source>
        <translation>输出关闭</translation>
    </message>
    <message>
        <source>Remote Meas. ON</source>
        <translation>远程量测</translation>
    </message>
    <message>
        <source>Remote Meas. OFF</source>
        <translation>本地量测</translation>
    </message>
    <message>
        <source> All control options must be on PC control mode</source>
        <translation> 所有控制必须在PC控制模式下进行</translation>
    </message>
</context>
<context>
    <name>vd::CommandConsoleDialog</name>
    <message>
        <source>Command Console</source>
        <translation>命令控制台</translation>
    </message>
    <message>
        <source>Commands are sent to the instrument as typed. A query (with &quot;?&quot;) shows its reply; after any other command the instrument&apos;s error queue is shown. Up and Down recall earlier lines.</source>
        <translation>命令按输入原样发送给仪器。查询命令（带“?”）显示其回复；其他命令发送后显示仪器的错误队列。上下方向键可调出之前输入的命令。</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>发送</translation>
    </message>
</context>
<context>
    <name>vd::ChannelSelector</name>
    <message>
        <source>Channel</source>
        <translation>通道</translation>
    </message>
</context>
<context>
    <name>vd::ChannelStrip</name>
    <message>
        <source>ON</source>
        <translation>开</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>关</translation>
    </message>
</context>
</TS>
