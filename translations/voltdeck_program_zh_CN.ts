<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>vd::ListProgramModel</name>
    <message>
        <source>Step</source>
        <translation>步骤</translation>
    </message>
    <message>
        <source>File No.</source>
        <translation>列表文件号</translation>
    </message>
    <message>
        <source>Volt.(V)</source>
        <translation>电压(V)</translation>
    </message>
    <message>
        <source>Curr.(A)</source>
        <translation>电流(A)</translation>
    </message>
    <message>
        <source>Delay(S)</source>
        <translation>延时(S)</translation>
    </message>
</context>
<context>
    <name>vd::ProgramEditorPanel</name>
    <message>
        <source>Area Mode</source>
        <translation>区域划分模式</translation>
    </message>
    <message>
        <source>Edit File No.</source>
        <translation>编辑文件号</translation>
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
        <source> ~</source>
        <translation> ～</translation>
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
        <source>Delay</source>
        <translation>延时</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <source>1 * 200</source>
        <translation>1 × 200</translation>
    </message>
    <message>
        <source>2 * 100</source>
        <translation>2 × 100</translation>
    </message>
    <message>
        <source>4 *  50</source>
        <translation>4 ×  50</translation>
    </message>
    <message>
        <source>8 *  25</source>
        <translation>8 ×  25</translation>
    </message>
</context>
<context>
    <name>vd::ProgramRunPanel</name>
    <message>
        <source>This instrument keeps no lists: Run plays the list from the PC</source>
        <translation>该仪器不能保存列表：运行时由电脑播放列表</translation>
    </message>
    <message>
        <source>Work Mode</source>
        <translation>工作模式</translation>
    </message>
    <message>
        <source>Step</source>
        <translation>单步</translation>
    </message>
    <message>
        <source>Continuous</source>
        <translation>连续</translation>
    </message>
    <message>
        <source>Loop</source>
        <translation>循环</translation>
    </message>
    <message>
        <source>Operate File No.</source>
        <translation>操作文件号</translation>
    </message>
    <message>
        <source>File Steps</source>
        <translation>文件步数</translation>
    </message>
    <message>
        <source>Set Area Mode</source>
        <translation>设置区域模式</translation>
    </message>
    <message>
        <source>Download File</source>
        <translation>下载文件到电源</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>运行</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
</context>
<context>
    <name>vd::ProgramMessages</name>
    <message>
        <source>To set area mode will delete the original list files in the power supply!</source>
        <translation>设置区域划分模式将清除电源原有的列表文件！</translation>
    </message>
    <message>
        <source>Do you want to continue?</source>
        <translation>是否继续？</translation>
    </message>
    <message>
        <source>Area mode has not been set yet!</source>
        <translation>区域划分模式尚未设置！</translation>
    </message>
    <message>
        <source>Do you set it now?</source>
        <translation>是否立即设置？</translation>
    </message>
    <message>
        <source>The current area mode is not the same as that in the power supply!</source>
        <translation>当前区域划分模式和电源里的不一致！</translation>
    </message>
    <message>
        <source>Do you want to reset the area mode and then continue?</source>
        <translation>是否重新划分模式再继续？</translation>
    </message>
    <message>
        <source>Communication error or the function is unavailable!</source>
        <translation>通讯故障或者仪器不支持此功能！</translation>
    </message>
    <message>
        <source>Setting error!</source>
        <translation>设置失败！</translation>
    </message>
    <message>
        <source>Step %1 holds a negative value: nothing was sent.</source>
        <translation>步骤 %1 含有负值：未发送任何命令。</translation>
    </message>
    <message>
        <source>Step %1: the voltage %2 V is above the instrument's maximum of %3 V: nothing was sent.</source>
        <translation>步骤 %1：电压 %2 V 超过仪器的最大值 %3 V：未发送任何命令。</translation>
    </message>
    <message>
        <source>Step %1: the current %2 A is above the instrument's maximum of %3 A: nothing was sent.</source>
        <translation>步骤 %1：电流 %2 A 超过仪器的最大值 %3 A：未发送任何命令。</translation>
    </message>
    <message>
        <source>Step %1: the delay %2 S does not fit between 0 and 86400 S: nothing was sent.</source>
        <translation>步骤 %1：延时 %2 S 不在 0 到 86400 S 之间：未发送任何命令。</translation>
    </message>
    <message>
        <source>The instrument is not connected: nothing was sent.</source>
        <translation>仪器未连接：未发送任何命令。</translation>
    </message>
    <message>
        <source>List download stopped: the link to the instrument was lost</source>
        <translation>列表下载已停止：与仪器的通讯中断</translation>
    </message>
    <message>
        <source>Program run stopped: the link to the instrument was lost</source>
        <translation>程序运行已停止：与仪器的通讯中断</translation>
    </message>
    <message>
        <source>Area mode exchange stopped: the link to the instrument was lost</source>
        <translation>区域模式操作已停止：与仪器的通讯中断</translation>
    </message>
</context>
</TS>
