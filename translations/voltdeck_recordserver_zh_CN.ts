<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>vd::RecordServer</name>
    <message>
        <source>The program cannot talk to PostgreSQL servers here: its database driver is missing.</source>
        <translation>本程序在此无法连接 PostgreSQL 服务器：缺少数据库驱动。</translation>
    </message>
    <message>
        <source>The record server %1 refused user %2: %3</source>
        <translation>记录服务器 %1 拒绝了用户 %2：%3</translation>
    </message>
    <message>
        <source>The record server %1 has no such database: %2</source>
        <translation>记录服务器 %1 上没有该数据库：%2</translation>
    </message>
    <message>
        <source>The record server %1 cannot be reached: %2</source>
        <translation>无法连接记录服务器 %1：%2</translation>
    </message>
    <message>
        <source>The record server %1 could not be used: %2</source>
        <translation>记录服务器 %1 无法使用：%2</translation>
    </message>
    <message>
        <source>The record server's tables could not be prepared: %1</source>
        <translation>无法准备记录服务器的数据表：%1</translation>
    </message>
    <message>
        <source>The record server did not keep the run: %1</source>
        <translation>记录服务器未能保存本次测试：%1</translation>
    </message>
    <message>
        <source>The local record spool could not be used: %1</source>
        <translation>无法使用本地记录缓存：%1</translation>
    </message>
    <message>
        <source>Connected to %1, schema version %2; records will be kept as station %3.</source>
        <translation>已连接 %1，数据表版本 %2；记录将以工位 %3 保存。</translation>
    </message>
    <message>
        <source>The record server could not answer: %1</source>
        <translation>记录服务器无法应答：%1</translation>
    </message>
    <message>
        <source>Station %1 is still writing into %2: it was not deleted.</source>
        <translation>工位 %1 仍在写入 %2：未删除。</translation>
    </message>
</context>
<context>
    <name>vd::RecordServerDialog</name>
    <message>
        <source>Connecting...</source>
        <translation>正在连接...</translation>
    </message>
    <message>
        <source>A record server needs a host, a database and a user.</source>
        <translation>记录服务器需要主机、数据库和用户。</translation>
    </message>
    <message>
        <source>Record Server</source>
        <translation>记录服务器</translation>
    </message>
    <message>
        <source>Keep test records on a shared PostgreSQL server</source>
        <translation>将测试记录保存在共享的 PostgreSQL 服务器上</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>主机</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>端口</translation>
    </message>
    <message>
        <source>Database</source>
        <translation>数据库</translation>
    </message>
    <message>
        <source>User</source>
        <translation>用户</translation>
    </message>
    <message>
        <source>SSL mode</source>
        <translation>SSL 模式</translation>
    </message>
    <message>
        <source>Station</source>
        <translation>工位</translation>
    </message>
    <message>
        <source>Test connection</source>
        <translation>测试连接</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>The password comes from PGPASSWORD, ~/.pgpass or a service file, never from this program's settings.</source>
        <translation>密码来自 PGPASSWORD、~/.pgpass 或服务文件，从不保存在本程序的设置中。</translation>
    </message>
</context>
</TS>
