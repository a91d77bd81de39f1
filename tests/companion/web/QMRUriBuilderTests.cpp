#include "companion/web/QMRUriBuilder.h"

#include <gtest/gtest.h>

#include "companion/util/QMRExceptions.h"
#include "tests/companion/web/FormParsingServer.h"

namespace {

using Arguments = std::vector<std::pair<std::string, std::string>>;

TEST(QMRUriBuilderParsing, RefusesTextsThatAreNoAbsoluteUrl) {
    for (const char* text :
         {"", "not a url", "example.com/path", "localhost:8080", "http://", "http://host:99999/", "http://host/\x01"}) {
        EXPECT_THROW(QMRUriBuilder{text}, QMRInvalidArgumentException) << text;
    }
}

TEST(QMRUriBuilderParsing, ExposesTheParts) {
    QMRUriBuilder builder("https://alice:pw@dav.example.com:8443/remote/dav?x=1");
    EXPECT_EQ(builder.scheme(), "https");
    EXPECT_EQ(builder.host(), "dav.example.com");
    EXPECT_EQ(builder.port(), 8443);
    EXPECT_EQ(builder.path(), "/remote/dav");
    EXPECT_EQ(builder.query(), "x=1");
    EXPECT_EQ(QMRUriBuilder("http://h").port(), std::nullopt);
    EXPECT_EQ(QMRUriBuilder("http://h").path(), "/");
    EXPECT_EQ(QMRUriBuilder("http://h").query(), "");
}

TEST(QMRUriBuilderParsing, EncodesOnlyWhatCannotStandInTheBaseUrl) {
    EXPECT_EQ(QMRUriBuilder("http://h/my files/r\xC3\xA9sum\xC3\xA9?q=a b").toString(),
              "http://h/my%20files/r%C3%A9sum%C3%A9?q=a%20b");
    EXPECT_EQ(QMRUriBuilder("http://h/a%2Fb/../c?x=%41&y=/").toString(), "http://h/a%2Fb/../c?x=%41&y=/");
}

TEST(QMRUriBuilderPath, ReplacesTheBaseUrlsPathAndKeepsTheRest) {
    QMRUriBuilder builder("https://alice:s3cret@dav.example.com:8443/remote/dav");
    builder.setPath("/data/0a1b2c");
    EXPECT_EQ(builder.toString(), "https://alice:s3cret@dav.example.com:8443/data/0a1b2c");
    builder.setPath("/data");
    EXPECT_EQ(builder.path(), "/data");
}

TEST(QMRUriBuilderPath, EncodesCharactersThatCannotStandInAPathButNotExistingEscapes) {
    const std::pair<std::string, std::string> paths[] = {
        {"/Photos/my holiday #1?.jpg", "/Photos/my%20holiday%20%231%3F.jpg"},
        {"/a%2Fb%20c/!$&'()*+,;=:@-._~", "/a%2Fb%20c/!$&'()*+,;=:@-._~"},
        {"/100%/%zz", "/100%25/%25zz"},
        // A relative or empty path starts at the root.
        {"data/x", "/data/x"},
        {"", "/"}};
    for (const auto& [path, written] : paths) {
        QMRUriBuilder builder("http://h/base/");
        builder.setPath(path);
        EXPECT_EQ(builder.toString(), "http://h" + written) << path;
    }
}

TEST(QMRUriBuilderQuery, LiteralQueryReplacesTheOldKeepsDelimitersAndEncodesTheRest) {
    QMRUriBuilder builder("http://h/index.php/apps/files/ajax/download.php?old=1");
    builder.setQuery("files=my report \"v2\".pdf&a=/b?c=%41");
    EXPECT_EQ(builder.toString(),
              "http://h/index.php/apps/files/ajax/download.php?files=my%20report%20%22v2%22.pdf&a=/b?c=%41");
    builder.setQuery("f=<#\xC3\xA9>\t{|}100%");
    EXPECT_EQ(builder.query(), "f=%3C%23%C3%A9%3E%09%7B%7C%7D100%25");
    builder.setQuery("");
    EXPECT_EQ(builder.toString(), "http://h/index.php/apps/files/ajax/download.php");
}

TEST(QMRUriBuilderParameters, AppendEscapedBehindTheQueryInCallOrder) {
    QMRUriBuilder builder("http://h/owncloud/");
    builder.setQuery("app=files");
    builder.setParamValue("ajax/upload.php", "getfile");
    EXPECT_EQ(builder.toString(), "http://h/owncloud/?app=files&getfile=ajax%2Fupload.php");

    QMRUriBuilder noQuery("http://h/");
    noQuery.setParamValue("1", "b");
    noQuery.setParamValue("2", "a");
    noQuery.setParamValue("3", "b");
    EXPECT_EQ(noQuery.toString(), "http://h/?b=1&a=2&b=3");
    // Escaped, name and value: that a server decodes them back is checked on the wire below.
    noQuery.setParamValue("a b&c=d/\xC3\xA9+%#?", "na me&");
    EXPECT_EQ(noQuery.query(), "b=1&a=2&b=3&na%20me%26=a%20b%26c%3Dd%2F%C3%A9%2B%25%23%3F");
}

TEST(QMRUriBuilderOnTheWire, ServerReadsTheEncodedPathTheLiteralQueryAndTheParametersBack) {
    FormParsingServer server;
    QMRUriBuilder builder(server.baseUrl() + "/ignored");
    builder.setPath("/data/my file #1.txt");
    EXPECT_EQ(server.get(builder.toString()).path, "/data/my file #1.txt");

    builder.setPath("/index.php/apps/files/ajax/download.php");
    builder.setQuery("files=my report (1).pdf");
    builder.setParamValue("/Docs & Notes/\xC3\xA9t\xC3\xA9+50%", "dir");
    FormParsingServerRequest request = server.get(builder.toString());
    EXPECT_EQ(request.path, "/index.php/apps/files/ajax/download.php");
    EXPECT_EQ(request.queryArguments,
              (Arguments{{"files", "my report (1).pdf"}, {"dir", "/Docs & Notes/\xC3\xA9t\xC3\xA9+50%"}}));
}

}  // namespace
