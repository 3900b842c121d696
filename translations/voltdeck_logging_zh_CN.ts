<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>vd::ReadingLogger</name>
    <message>
        <source>Readings cannot be logged: %1 cannot be written (%2). Logging has stopped.</source>
        <translation>无法记录读数：%1 无法写入（%2）。记录已停止。</translation>
    </message>
    <message>
        <source>Readings cannot be logged: the disk holding %1 is full. Logging has stopped.</source>
        <translation>无法记录读数：%1 所在的磁盘已满。记录已停止。</translation>
    </message>
    <message>
        <source>Readings cannot be logged: writing %1 failed (%2). Logging has stopped.</source>
        <translation>无法记录读数：写入 %1 失败（%2）。记录已停止。</translation>
    </message>
    <message>
        <source>Readings cannot be logged: the disk holding %1 does not keep up with the readings. Logging has stopped.</source>
        <translation>无法记录读数：%1 所在的磁盘跟不上读数的速度。记录已停止。</translation>
    </message>
</context>
<context>
    <name>vd::ReadingLogPanel</name>
    <message>
        <source>Log readings to CSV</source>
        <translation>读数记录到 CSV</translation>
    </message>
    <message>
        <source>Log Folder...</source>
        <translation>记录文件夹...</translation>
    </message>
    <message>
        <source>Log Folder</source>
        <translation>记录文件夹</translation>
    </message>
    <message>
        <source>The logging settings could not be saved: %1</source>
        <translation>无法保存读数记录设置：%1</translation>
    </message>
    <message>
        <source>The folder name is too long to be kept in the settings (at most %1 characters).</source>
        <translation>文件夹名称太长，无法保存在设置中（最多 %1 个字符）。</translation>
    </message>
</context>
</TS>
