<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>vd::VoltageSweepPanel</name>
    <message>
        <source>Voltage Sweep</source>
        <translation>电压扫描</translation>
    </message>
    <message>
        <source>Begin Value</source>
        <translation>开始值</translation>
    </message>
    <message>
        <source>End Value</source>
        <translation>停止值</translation>
    </message>
    <message>
        <source>Step Value</source>
        <translation>电压步进</translation>
    </message>
    <message>
        <source>Delay</source>
        <translation>延时</translation>
    </message>
    <message>
        <source>All Steps</source>
        <translation>所有步骤</translation>
    </message>
    <message>
        <source>Current Step</source>
        <translation>当前步骤</translation>
    </message>
    <message>
        <source>Current Voltage</source>
        <translation>当前电压</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>运行</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>继续</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
</context>
<context>
    <name>vd::VoltageSweep</name>
    <message>
        <source>End value should be bigger than begin value, please reset it.</source>
        <translation>停止值要大于开始值，请重新设置！</translation>
    </message>
    <message>
        <source>The step value should be bigger than 0, please reset it.</source>
        <translation>电压步进要大于0，请重新设置！</translation>
    </message>
    <message>
        <source>The instrument is not connected: the sweep cannot start.</source>
        <translation>仪器未连接，电压扫描无法开始。</translation>
    </message>
    <message>
        <source>The begin, end and step values must lie between 0 and the voltage maximum (%1 V).</source>
        <translation>开始值、停止值和电压步进必须在 0 与电压最大值（%1 V）之间。</translation>
    </message>
    <message>
        <source>The delay must lie between %1 s and %2 s.</source>
        <translation>延时必须在 %1 秒与 %2 秒之间。</translation>
    </message>
</context>
</TS>
