<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>vd::SettingsStore</name>
    <message>
        <source>The settings file %1 does not exist.</source>
        <translation>设置文件 %1 不存在。</translation>
    </message>
    <message>
        <source>Cannot read the file %1: %2</source>
        <translation>无法读取文件 %1：%2</translation>
    </message>
    <message>
        <source>The file %1 is read-only.</source>
        <translation>文件 %1 为只读文件。</translation>
    </message>
    <message>
        <source>Cannot write the file %1: %2</source>
        <translation>无法写入文件 %1：%2</translation>
    </message>
    <message>
        <source>The file %1 does not exist.</source>
        <translation>文件 %1 不存在。</translation>
    </message>
    <message>
        <source>The file %1 is not a settings file.</source>
        <translation>文件 %1 不是配置文件。</translation>
    </message>
    <message>
        <source>Invalid settings section name &quot;%1&quot;.</source>
        <translation>无效的配置节名“%1”。</translation>
    </message>
    <message>
        <source>Invalid settings key name &quot;%1&quot;.</source>
        <translation>无效的配置键名“%1”。</translation>
    </message>
    <message>
        <source>The settings file %1 cannot be read; it was left unchanged.</source>
        <translation>无法读取设置文件 %1，文件保持不变。</translation>
    </message>
    <message>
        <source>The settings file %1 is read-only.</source>
        <translation>设置文件 %1 为只读文件。</translation>
    </message>
    <message>
        <source>The settings file %1 is too large.</source>
        <translation>设置文件 %1 过大。</translation>
    </message>
    <message>
        <source>Cannot write the settings file %1: %2</source>
        <translation>无法写入设置文件 %1：%2</translation>
    </message>
</context>
</TS>
