<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>vd::SysConfigDialog</name>
    <message>
        <source>System Config</source>
        <translation>系统配置</translation>
    </message>
    <message>
        <source>Voltage</source>
        <translation>电压</translation>
    </message>
    <message>
        <source>Key-Arrow</source>
        <translation>方向键</translation>
    </message>
    <message>
        <source>Key-Page</source>
        <translation>翻页键</translation>
    </message>
    <message>
        <source>Mouse-Wheel</source>
        <translation>鼠标滚动</translation>
    </message>
    <message>
        <source>Max Volt.</source>
        <translation>最大电压</translation>
    </message>
    <message>
        <source>Current</source>
        <translation>电流</translation>
    </message>
    <message>
        <source>Max Curr.</source>
        <translation>最大电流</translation>
    </message>
    <message>
        <source>Comm Set</source>
        <translation>通信端口</translation>
    </message>
    <message>
        <source>BaudRate</source>
        <translation>波特率</translation>
    </message>
    <message>
        <source>CommPort</source>
        <translation>端口</translation>
    </message>
    <message>
        <source>Parity</source>
        <translation>校验位</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言设置</translation>
    </message>
    <message>
        <source>Auto Detect</source>
        <translation>自动设置</translation>
    </message>
    <message>
        <source>Manual  Set</source>
        <translation>手动设置</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>中文</translation>
    </message>
    <message>
        <source>English</source>
        <translation>英文</translation>
    </message>
    <message>
        <source>'%1' is not a valid integer value</source>
        <translation>“%1”不是有效的整数</translation>
    </message>
    <message>
        <source>The settings could not be saved to %1.</source>
        <translation>无法将设置保存到 %1。</translation>
    </message>
</context>
</TS>
