<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>vd::LinkEngine</name>
    <message>
        <source>No serial port is configured.</source>
        <translation>未设置串口。</translation>
    </message>
    <message>
        <source>The serial port %1 does not exist.</source>
        <translation>串口 %1 不存在。</translation>
    </message>
    <message>
        <source>The serial port %1 is in use by another program or access to it is denied.</source>
        <translation>串口 %1 正被其他程序使用，或没有访问权限。</translation>
    </message>
    <message>
        <source>The serial port %1 does not accept the settings (%2 baud).</source>
        <translation>串口 %1 不支持当前设置（波特率 %2）。</translation>
    </message>
    <message>
        <source>The serial port %1 cannot be opened: %2</source>
        <translation>无法打开串口 %1：%2</translation>
    </message>
</context>
<context>
    <name>vd::InstrumentLink</name>
    <message>
        <source>The instrument on %1 did not answer within %2 s: check that it is switched on and connected, and that its baud rate and parity are those of the settings.</source>
        <translation>%1 上的仪器在 %2 秒内没有应答：请检查仪器是否已开机并已连接，以及其波特率和校验位是否与设置一致。</translation>
    </message>
</context>
</TS>
