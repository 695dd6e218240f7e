#include "platform/HttpRequest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "ChannelSim.h"
#include "platform/Errors.h"

namespace corvenna {
namespace {

constexpr const char* kAvailRequest =
    "<?xml version=\"1.0\"?>\n<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
    "<OTA_HotelAvailNotifRQ xmlns=\"http://www.opentravel.org/OTA/2003/05\" Version=\"1.0\"/>"
    "</soap:Body></soap:Envelope>";

class HttpPost : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = GetHttpTimeouts(); }
  void TearDown() override { SetHttpTimeouts(saved_); }

  // The message text of the EHttpError a post raises; fails the test when it returns.
  static std::string ErrorOfPost(const std::string& url) {
    try {
      HttpPostXml(url, kAvailRequest);
    } catch (const EHttpError& error) {
      return error.what();
    }
    ADD_FAILURE() << "no error for " << url;
    return {};
  }

  channelsim::ChannelSim sim_{"/nonexistent"};

 private:
  HttpTimeouts saved_;
};

TEST_F(HttpPost, SendsTheBodyWithContentTypeTextXmlAndNoOtherOptionalHeader) {
  const std::string large = std::string(kAvailRequest) + "<!--" + std::string(1100 * 1024, 'x') + "-->";
  for (const std::string& body : {std::string(kAvailRequest), large}) {
    sim_.ClearReceived();
    const std::string reply = HttpPostXml(sim_.Url(), body);
    EXPECT_NE(reply.find("<Success/>"), std::string::npos);

    const auto received = sim_.Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].path, "/relayport/services");
    EXPECT_EQ(received[0].body, body);
    std::set<std::string> names;
    for (const auto& [name, value] : received[0].headers) {
      names.insert(name);
      if (name == "Content-Type") {
        EXPECT_EQ(value, "text/xml");
      }
    }
    EXPECT_EQ(names, (std::set<std::string>{"Host", "Content-Type", "Content-Length"})) << body.size() << " bytes";
  }
}

std::set<std::string> HeaderNames(const channelsim::ReceivedRequest& request) {
  std::set<std::string> names;
  for (const auto& [name, value] : request.headers) names.insert(name);
  return names;
}

TEST_F(HttpPost, AKeepAliveReusesOneConnectionAndSurvivesAFailureAndARestart) {
  const std::set<std::string> headers{"Host", "Content-Type", "Content-Length"};
  std::string closedUrl;
  {
    channelsim::ChannelSim gone("/nonexistent");
    closedUrl = gone.Url();
  }
  {
    HttpKeepAlive keepAlive;
    HttpKeepAlive inner;  // adds nothing
    EXPECT_NE(HttpPostXml(sim_.Url(), kAvailRequest).find("<Success/>"), std::string::npos);
    EXPECT_NE(ErrorOfPost(closedUrl).find(closedUrl), std::string::npos);
    EXPECT_NE(HttpPostXml(sim_.Url(), kAvailRequest).find("<Success/>"), std::string::npos);
    const auto kept = sim_.Received();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1].clientPort, kept[0].clientPort);
    for (const auto& request : kept) {
      EXPECT_EQ(request.body, kAvailRequest);
      EXPECT_EQ(HeaderNames(request), headers);
    }

    // The server goes away with the kept connection and comes back on its port.
    const int port = sim_.Port();
    sim_.Stop();
    channelsim::ChannelSim restarted("/nonexistent", {}, port);
    EXPECT_NE(HttpPostXml(restarted.Url(), kAvailRequest).find("<Success/>"), std::string::npos);
    const auto received = restarted.Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(HeaderNames(received[0]), headers);
  }
}

TEST_F(HttpPost, WithoutAKeepAliveEachPostHasItsOwnConnection) {
  {
    HttpKeepAlive keepAlive;
    HttpPostXml(sim_.Url(), kAvailRequest);
  }
  HttpPostXml(sim_.Url(), kAvailRequest);
  HttpPostXml(sim_.Url(), kAvailRequest);
  const auto received = sim_.Received();
  ASSERT_EQ(received.size(), 3u);
  EXPECT_NE(received[1].clientPort, received[0].clientPort);
  EXPECT_NE(received[2].clientPort, received[1].clientPort);
}

TEST_F(HttpPost, ReturnsTheBodyOfAnErrorStatus) {
  channelsim::Options options;
  options.httpStatus = {channelsim::kAll, 500, "Internal trouble"};
  sim_.SetOptions(options);
  EXPECT_EQ(HttpPostXml(sim_.Url(), kAvailRequest), "Internal trouble");
}

TEST_F(HttpPost, RaisesNamingTheUrlWhenNoReplyCanBeHad) {
  std::string closedUrl;
  {
    channelsim::ChannelSim gone("/nonexistent");
    closedUrl = gone.Url();
  }
  for (const std::string& url : {closedUrl, std::string("http://[::1"), std::string("not a url at all"),
                                 std::string("file:///etc/hostname"), std::string("")}) {
    const std::string message = ErrorOfPost(url);
    EXPECT_NE(message.find("HTTP POST to " + url + " failed: "), std::string::npos) << message;
  }
}

TEST_F(HttpPost, AFailureShowsTheUrlWithoutItsUserInfoAndWithItsControlCharactersEscaped) {
  std::string closed;
  {
    channelsim::ChannelSim gone("/nonexistent");
    closed = "127.0.0.1:" + std::to_string(gone.Port());
  }
  const struct {
    std::string url;
    std::string shown;
  } cases[] = {
      {"http://name:secret@" + closed + "/relayport/services", "http://" + closed + "/relayport/services"},
      {"http://name:secret@" + closed + "/relay\r\nX-Injected: 1", "http://" + closed + "/relay%0D%0AX-Injected: 1"},
      {"name:secret@" + closed + "/relay", closed + "/relay"},
      {"http://na\nme:se?cr#et@@" + closed + "/", "http://" + closed + "/"},
  };
  for (const auto& c : cases) {
    const std::string message = ErrorOfPost(c.url);
    EXPECT_NE(message.find("HTTP POST to " + c.shown + " failed: "), std::string::npos) << message;
    EXPECT_EQ(message.find("secret"), std::string::npos) << message;
    EXPECT_EQ(message.find_first_of("\r\n"), std::string::npos) << message;
  }
}

TEST(DisplayedUrl, LeavesOutOnlyTheUserInfoAndEscapesOnlyControlCharacters) {
  const std::pair<std::string, std::string> cases[] = {
      {"https://host.example/relay?mail=a@b.example#x", "https://host.example/relay?mail=a@b.example#x"},
      {"https://user@host.example:8443/", "https://host.example:8443/"},
      {"https://@host.example", "https://host.example"},
      {"host.example/path?r=http://name:secret@other/", "host.example/path?r=http://name:secret@other/"},
      {"ht\ttp://name:secret@host/", "ht%09tp://host/"},
      {"http://h\x7f\x1b/h\xc3\xb4tel", "http://h%7F%1B/h\xc3\xb4tel"},
      {"", ""},
  };
  for (const auto& [url, shown] : cases) EXPECT_EQ(DisplayedUrl(url), shown) << url;
}

TEST_F(HttpPost, TimeOutsOfZeroMeanTheDefaultsNotNoLimit) {
  SetHttpTimeouts({0, -1});
  EXPECT_EQ(GetHttpTimeouts().connectSeconds, 30);
  EXPECT_EQ(GetHttpTimeouts().totalSeconds, 120);
}

TEST_F(HttpPost, GivesUpOnASlowServerAfterTheTotalTimeOut) {
  channelsim::Options options;
  options.delay = {channelsim::kAll, 5000};
  sim_.SetOptions(options);
  SetHttpTimeouts({1, 1});
  const auto start = std::chrono::steady_clock::now();
  const std::string message = ErrorOfPost(sim_.Url());
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_NE(message.find("imed out"), std::string::npos) << message;
  EXPECT_LT(elapsed, std::chrono::seconds(4));
}

}  // namespace
}  // namespace corvenna
