// What the client's file may be, and everything that it is not.
#include "preferences/account/ClientSource.h"
#include "preferences/account/OwnClient.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <sys/stat.h>

using namespace quenby;
using namespace Qt::StringLiterals;

namespace {

// With apostrophes for quotation marks.
QByteArray quoted(QByteArray text) { return text.replace('\'', '"'); }

const QByteArray good = quoted("{'installed':{'client_id':'1-a.apps.example','project_id':'p',"
                               "'auth_uri':'https://accounts.google.com/o/oauth2/auth',"
                               "'token_uri':'https://oauth2.googleapis.com/token','client_secret':'hush-hush',"
                               "'redirect_uris':['http://localhost']}}");

QByteArray installed(const QByteArray& fields) { return quoted("{'installed':{" + fields + "}}"); }

QString reasonOf(const Error& error) { return error.detail(errorKey::reason).toString(); }

} // namespace

class OwnClientTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsClients_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("secret");
        const QString hush = u"hush-hush"_s;
        const QByteArray id = "'client_id':'1-a.apps.example'";
        QTest::newRow("as the console gives it") << good << hush;
        QTest::newRow("with a byte order mark") << "\xef\xbb\xbf" + good + "\r\n" << hush;
        QTest::newRow("without a secret") << installed(id) << QString();
        QTest::newRow("with an empty secret") << installed(id + ",'client_secret':''") << QString();
        QTest::newRow("pasted with blanks") << installed("'client_id':' 1-a.apps.example\\n'") << QString();
    }
    void readsClients() {
        QFETCH(QByteArray, json);
        QFETCH(QString, secret);
        const Result<OwnClient> client = ownClientFromJSON(json);
        QVERIFY2(client.ok(), client ? "" : qPrintable(reasonOf(client.error())));
        QCOMPARE(client->clientID, u"1-a.apps.example"_s);
        QCOMPARE(client->clientSecret, secret);
    }

    // Each with a sentence of its own.
    void tellsWhatElseItIs() {
        const QList<std::pair<QByteArray, QString>> others{
            {"{'web':{'client_id':'1','client_secret':'hush-hush'}}", u"Web application"_s},
            {"{'type':'service_account','private_key':'hush-hush','client_id':'1'}", u"service account"_s},
            {"{'type':'authorized_user','refresh_token':'hush-hush'}", u"kept sign-in"_s},
            {"{'type':'external_account','audience':'a'}", u"another kind"_s},
            {"AIzaSyA-hush-hush-hush-hush-hush-hush00", u"API key"_s},
            {"1-a.apps.googleusercontent.com", u"identifier of a client"_s},
            {"GOCSPX-hush-hush", u"secret of a client"_s},
            {"-----BEGIN PRIVATE KEY-----\nhush-hush", u"certificate"_s},
            {"\n<!DOCTYPE html><title>hush-hush</title>", u"web page"_s},
            {" \r\n", u"is empty"_s},
            {QByteArray(100'000, ' '), u"too large"_s},
            {"\xff\xfe{\0\"\0i\0", u"UTF-8"_s},
            {"hush-hush", u"no JSON"_s},
            {"{'installed':{'client_id': hush-hush } , 'more': [1, 2, 3]}", u"damaged"_s},
            {good.chopped(9), u"breaks off"_s},
            {"['hush-hush']", u"not the file of a client"_s},
            {"{'installed':'hush-hush'}", u"“installed”"_s},
            {installed("'client_secret':'hush-hush'"), u"“client_id”, is missing"_s},
            {installed("'client_id':7,'client_secret':'hush-hush'"), u"“client_id”, is none"_s},
            {installed("'client_id':'a b','client_secret':'hush-hush'"), u"“client_id”, is none"_s},
            {installed("'client_id':'1','client_secret':['hush-hush']"), u"“client_secret”"_s},
            {installed("'client_id':'1','client_secret':'hush-hush\\u0000'"), u"“client_secret”"_s},
            {installed("'client_id':'1','auth_uri':'https://accounts.google.com.example.com/'"),
             u"another provider"_s}};
        for (const auto& [text, told] : others) {
            const QByteArray json = quoted(text);
            const Result<OwnClient> client = ownClientFromJSON(json);
            QVERIFY2(!client.ok(), json.left(60).constData());
            const QString reason = reasonOf(client.error());
            QVERIFY2(reason.contains(told), qPrintable(reason + u" is said of "_s + QString::fromLatin1(json)));
            QVERIFY2(!client.error().description().contains("hush"_L1) && reason.endsWith('.'_L1), qPrintable(reason));
        }
    }

    void everyCutIsToldAsACut() {
        for (qsizetype length = 1; length < good.size(); ++length) {
            const Result<OwnClient> client = ownClientFromJSON(good.first(length));
            QVERIFY(!client.ok());
            QVERIFY2(reasonOf(client.error()).contains("breaks off"_L1), good.first(length).constData());
        }
    }

    void pastedThings_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("the file's text") << QString::fromUtf8(good) << QByteArray();
        QTest::newRow("a path") << u" /some where/c.json\n"_s << QByteArray("/some where/c.json");
        QTest::newRow("a quoted path") << u"'/some where/c.json'"_s << QByteArray("/some where/c.json");
        QTest::newRow("at home") << u"~/c.json"_s << QFile::encodeName(QDir::homePath() + u"/c.json"_s);
        QTest::newRow("an address of a file") << u"file:///a%20b/%C3%A4.json"_s << QByteArray("/a b/\xc3\xa4.json");
    }
    void pastedThings() {
        QFETCH(QString, text);
        QFETCH(QByteArray, path);
        QMimeData data;
        data.setText(text);
        const Result<ClientSource> source = clientSource(data);
        QVERIFY(source.ok());
        QCOMPARE(source->path, path);
        QCOMPARE(source->text, path.isEmpty() ? good : QByteArray());
    }

    void refusesWhatCannotBePasted() {
        const auto refusal = [](const QString& text, const QList<QUrl>& urls = {}) {
            QMimeData data;
            data.setText(text);
            if (!urls.isEmpty())
                data.setUrls(urls);
            const Result<ClientSource> source = clientSource(data);
            return source ? QString() : reasonOf(source.error());
        };
        const QUrl file(u"file:///c.json"_s);
        QVERIFY(refusal({}).contains("no text"_L1));
        QVERIFY(refusal(u"https://example.com/c.json"_s).contains("Download it"_L1));
        QVERIFY(refusal({}, {QUrl(u"https://example.com/c.json"_s)}).contains("Download it"_L1));
        QVERIFY(refusal({}, {file, file}).contains("several"_L1));
        QVERIFY(refusal({}, {file}).isEmpty());
    }

    void filesAreReadWithinReason() {
        const QTemporaryDir folder;
        const auto path = [&folder](const char* name) {
            return QFile::encodeName(folder.filePath(QLatin1String(name)));
        };
        const auto reason = [](const Result<QByteArray>& read) { return read ? QString() : reasonOf(read.error()); };
        QFile huge(QFile::decodeName(path("huge.json")));
        QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(qint64{1} << 40)); // holes
        const Result<QByteArray> beginning = readClientFile(path("huge.json"));
        QVERIFY(beginning.ok());
        QCOMPARE(beginning->size(), mostOwnClientBytes + 1);
        QVERIFY(reason(readClientFile(path("none.json"))).contains("none.json"_L1));
        QVERIFY(reason(readClientFile(QFile::encodeName(folder.path()))).contains("is no file"_L1));
        QCOMPARE(::mkfifo(path("pipe").constData(), 0600), 0);
        QVERIFY(reason(readClientFile(path("pipe"))).contains("is no file"_L1)); // and nobody waits for it
    }
};

QTEST_GUILESS_MAIN(OwnClientTest)
#include "tst_ownclient.moc"
