/*
 * Checks JsonList, which reads a list reply's "data" array one item at a time, against Qt's parse
 * of the whole body. Each data row gives a body and whether split must accept it. An accepted body
 * must give items equal, in order, to the whole parse's "data" array, and a frame equal to the
 * whole object with "data" emptied. Items fail to read exactly when the whole body fails to parse.
 * A last test builds a JsonList from an object already parsed.
 */
#include "support/test_registry.h"

#include "core/network/json_list.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace dk;

// A list reply read item by item reads as the reply parsed whole: the same items and the
// same frame, and a reply that is not JSON has an item that is not JSON either. A reply
// written in any but the plain way is left to be parsed whole.
class JsonListTest : public QObject
{
    Q_OBJECT
private slots:
    void readsAsTheWholeReply_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("split"); // read item by item (else to be parsed whole)

        QTest::newRow("plain") << QByteArray("{\"status\":true,\"data\":[{\"id\":1,\"n\":\"a\"},{\"id\":2}]}") << true;
        QTest::newRow("spaces everywhere")
            << QByteArray(" \n{ \"data\" :\t[ {\"id\":1} ,\r\n 2 , \"x\" , [1,[2]] , null , true , -1.5e3 ] , "
                          "\"total\" : 3 } \n")
            << true;
        QTest::newRow("list last") << QByteArray("{\"message\":\"ok\",\"data\":[{\"id\":1}]}") << true;
        QTest::newRow("empty list") << QByteArray("{\"data\":[]}") << true;
        QTest::newRow("empty list, spaced") << QByteArray("{\"data\":[ \n ]}") << true;
        // Brackets, braces, escaped quotes and backslashes inside strings must not end an item or
        // the list, and the "note" after the list must still reach the frame.
        QTest::newRow("brackets, quotes and escapes in text")
            << QByteArray("{\"data\":[{\"n\":\"a]\\\"},{\\\\\",\"m\":\"[{\"},\"]\"],\"note\":\"}\\\"[\"}") << true;
        QTest::newRow("other text") << QByteArray("{\"data\":[{\"n\":\"Za\xc3\xafn \\u00e9 \\ud83c\\udfb1\"}]}")
                                    << true;
        QTest::newRow("deep item") << QByteArray("{\"data\":[{\"a\":{\"b\":[{\"c\":[[],{}]}]}}]}") << true;
        // These rows still split: a bad item shows only when at() reads it, and the whole body
        // fails to parse as well, so everyItemRead and json both come out false.
        QTest::newRow("an item not JSON") << QByteArray("{\"data\":[{\"id\":1},{\"id\":}]}") << true;
        QTest::newRow("a word not JSON") << QByteArray("{\"data\":[1,tru]}") << true;

        QTest::newRow("a number not JSON") << QByteArray("{\"data\":[1.5.5]}") << true;
        QTest::newRow("a raw line break in text") << QByteArray("{\"data\":[\"a\nb\"]}") << true;

        // From here split must refuse. The test ends once has_value() matches, since such bodies
        // go to the whole parse.
        QTest::newRow("not an object") << QByteArray("[1,2]") << false;
        QTest::newRow("no list") << QByteArray("{\"status\":true}") << false;
        QTest::newRow("list is null") << QByteArray("{\"data\":null}") << false;
        QTest::newRow("list is an object") << QByteArray("{\"data\":{\"id\":1}}") << false;
        // A name written with an escape is refused, even one that reads as "data" once decoded.
        QTest::newRow("list's name escaped") << QByteArray("{\"d\\u0061ta\":[1]}") << false;
        QTest::newRow("a name escaped") << QByteArray("{\"data\":[1],\"n\\\"x\":2}") << false;
        QTest::newRow("list twice") << QByteArray("{\"data\":[1],\"data\":[2]}") << false;
        QTest::newRow("comma after the last item") << QByteArray("{\"data\":[1,]}") << false;
        QTest::newRow("comma alone") << QByteArray("{\"data\":[,]}") << false;
        QTest::newRow("two commas") << QByteArray("{\"data\":[1,,2]}") << false;
        QTest::newRow("no comma between items") << QByteArray("{\"data\":[1 2]}") << false;
        QTest::newRow("comma after the last member") << QByteArray("{\"data\":[1],}") << false;
        QTest::newRow("frame not JSON") << QByteArray("{\"data\":[1],\"total\":tru}") << false;
        QTest::newRow("text after the object") << QByteArray("{\"data\":[1]} x") << false;
        QTest::newRow("text cut short") << QByteArray("{\"data\":[\"abc]}") << false;
        QTest::newRow("brackets that do not pair") << QByteArray("{\"data\":[{\"id\":1},{\"id\":2]}") << false;
        QTest::newRow("list not closed") << QByteArray("{\"data\":[{\"id\":1}") << false;
        QTest::newRow("not JSON") << QByteArray("<html>oops</html>") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void readsAsTheWholeReply()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, split);
        // nullopt means the body is not split and must be parsed whole.
        const std::optional<JsonList> list = JsonList::split(body);
        QCOMPARE(list.has_value(), split);
        if (!list) return;

        QJsonParseError error{};
        const QJsonDocument whole = QJsonDocument::fromJson(body, &error);
        // Whether Qt accepts the whole body; everyItemRead must equal it.
        const bool json = error.error == QJsonParseError::NoError;
        QVERIFY(list->isList());
        QJsonArray items;
        bool everyItemRead = true;
        for (qsizetype i = 0; i < list->size(); ++i) {
            QString problem;
            // at() parses item i on its own. On failure it returns nullopt and must leave a
            // non-empty problem.
            const std::optional<QJsonValue> item = list->at(i, &problem);
            if (item) {
                items.append(*item);
            } else {
                everyItemRead = false;
                QVERIFY(!problem.isEmpty());
            }
        }
        QCOMPARE(everyItemRead, json);
        if (!json) return;
        // For the plain row the items are [{"id":1,"n":"a"},{"id":2}], in that order.
        QCOMPARE(items, whole.object().value(QLatin1String("data")).toArray());
        QJsonObject frame = whole.object();
        // The expected frame is the whole object with "data" set to an empty array; for the plain
        // row that is {"status":true,"data":[]}.
        frame.insert(QLatin1String("data"), QJsonArray());
        QCOMPARE(list->frame(), frame);
    }

    // A reply parsed whole gives its list as it stands.
    void parsedReplyGivesItsList()
    {
        const QJsonArray items{QJsonObject{{"id", 1}}, 2, "x"};
        const JsonList list(QJsonObject{{"status", true}, {"data", items}});
        QVERIFY(list.isList());
        QCOMPARE(list.size(), 3);
        for (qsizetype i = 0; i < items.size(); ++i) QCOMPARE(*list.at(i), items.at(i));
        // A "data" that is an object is no list: isList is false and size is 0.
        const JsonList none(QJsonObject{{"data", QJsonObject{{"id", 1}}}});
        QVERIFY(!none.isList());
        QCOMPARE(none.size(), 0);
    }
};

DK_REGISTER_TEST(JsonListTest)
#include "tst_json_list.moc"
