<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>vd::HotKeyPanel</name>
    <message>
        <source>HotKey</source>
        <translation>热键</translation>
    </message>
    <message>
        <source>HotKey Setting</source>
        <translation>设置热键</translation>
    </message>
</context>
<context>
    <name>vd::HotKeyDialog</name>
    <message>
        <source>HotKey Setting</source>
        <translation>设置热键</translation>
    </message>
    <message>
        <source> Voltage</source>
        <translation> 电压</translation>
    </message>
    <message>
        <source> Current</source>
        <translation> 电流</translation>
    </message>
    <message>
        <source>The hot keys could not be saved to %1.</source>
        <translation>无法将热键保存到 %1。</translation>
    </message>
</context>
</TS>
