<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>vd::Instance</name>
    <message>
        <source>An instance needs a name: --instance NAME.</source>
        <translation>实例需要一个名称：--instance 名称。</translation>
    </message>
    <message>
        <source>The instance name &quot;%1&quot; is longer than 32 characters.</source>
        <translation>实例名称“%1”超过 32 个字符。</translation>
    </message>
    <message>
        <source>The instance name &quot;%1&quot; may hold only letters A-Z and a-z, digits, &apos;-&apos; and &apos;_&apos;.</source>
        <translation>实例名称“%1”只能包含字母 A-Z 和 a-z、数字、“-”和“_”。</translation>
    </message>
    <message>
        <source>instance %1 is already running (process %2)</source>
        <translation>实例 %1 已在运行（进程 %2）</translation>
    </message>
    <message>
        <source>instance %1 cannot be started: its lock file in %2 cannot be made.</source>
        <translation>实例 %1 无法启动：无法在 %2 中创建其锁文件。</translation>
    </message>
</context>
</TS>
