/*
 * Adds the test authority to the current user's root store around the whole test run, looks up and
 * queries the local test servers, and supplies a session factory that never touches the network.
 * The environment is registered during static initialization, so SetUp runs before the first test
 * and TearDown after the last. The server helpers build on one another: a port comes from an
 * environment variable, a POST goes to that host, and the count is read out of the reply.
 * Recording sessions write into the lists of the factory that opened them.
 */
#include "web_test_support.h"

#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vk::testing {

namespace {

constexpr wchar_t kTestAuthorityName[] = L"Velkora Test CA";

// The current user's own root store in the registry (not the collection with the system's
// roots, whose changes are not written back at once).
HCERTSTORE OpenUserRootStore() {
  return CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
}

// Test authorities of this and of earlier runs that ended without cleaning up.
void RemoveTestAuthorities() {
  HCERTSTORE store = OpenUserRootStore();
  if (!store) return;
  // Deleting releases the found context even when it fails, so each search starts again from the
  // beginning of the store. A failed delete has to end the loop, or the same certificate would be
  // found again without end.
  while (PCCERT_CONTEXT found = CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_SUBJECT_STR_W,
                                                           kTestAuthorityName, nullptr)) {
    if (!CertDeleteCertificateFromStore(found)) break;
  }
  CertCloseStore(store, 0);
}

class TrustedTestAuthority : public ::testing::Environment {
 public:
  void SetUp() override {
    RemoveTestAuthorities();
    const char* path = std::getenv("VELKORA_WEB_TEST_CA");
    if (!path) return;  // the tests that need servers fail on their own
    std::vector<unsigned char> der;
    // A file that cannot be opened leaves der empty; the add below then fails and the assertion
    // names the path.
    if (FILE* f = std::fopen(path, "rb")) {
      unsigned char buffer[4096];
      for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) der.insert(der.end(), buffer, buffer + n);
      std::fclose(f);
    }
    HCERTSTORE store = OpenUserRootStore();
    ASSERT_TRUE(store != nullptr);
    // The result is kept so that the store is closed before the assertion can leave SetUp.
    const BOOL added = CertAddEncodedCertificateToStore(
        store, X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    CertCloseStore(store, 0);  // written to the registry now, where the chain engine reads it
    ASSERT_TRUE(added) << "the test authority " << path << " could not be trusted";
  }
  void TearDown() override { RemoveTestAuthorities(); }
};

// The constant exists only to make the call before main; the test framework owns and deletes the
// environment.
const ::testing::Environment* const kAuthority = ::testing::AddGlobalTestEnvironment(new TrustedTestAuthority);

class RecordingSession : public WebSession {
 public:
  // Holds a reference to the factory, which therefore has to outlive its sessions.
  RecordingSession(RecordingWebSessions& owner, const CString& agent) : m_owner(owner), m_agent(agent) {}
  WebExchange Post(const WebRequest& request, WebReply& reply) override {
    RecordingWebSessions::Sent s;
    s.userAgent = m_agent;
    s.hostName = request.hostName;
    s.port = request.port;
    s.path = request.path;
    s.flags = request.flags;
    // Copied by length, so zero bytes inside the body are kept; a null body must come with length
    // 0.
    s.body.assign(request.data ? request.data : "", request.length);
    s.contentType = request.contentType ? request.contentType : L"(none)";
    // Recorded before the result is returned, so an exchange set to fail is listed too.
    m_owner.sent.push_back(s);
    reply = m_owner.reply;
    return m_owner.result;
  }

 private:
  RecordingWebSessions& m_owner;
  CString m_agent;
};

}  // namespace

CString TestServerHost(const char* portVariable) {
  const char* port = std::getenv(portVariable);
  if (!port) {
    // ADD_FAILURE marks the test as failed and goes on; the ASSERT macros cannot be used in a
    // function that returns a value.
    ADD_FAILURE() << portVariable << " is not set: run the test through web_test_servers.py";
    return CString();
  }
  return L"127.0.0.1:" + CString::FromUtf8(port);
}

std::string AskHttpServer(const wchar_t* path, const std::string& body) {
  CWebClient web;
  if (web.Open() != 0 || web.Post(HttpServer(), path, body.data(), static_cast<int>(body.size()), 0) != 0) return "";
  return web.GetResponseBytes();
}

int ServerPostCount(const char* server) {
  const std::string counts = AskHttpServer(L"/posts");  // {"http": 3, "https": 1}
  if (counts.empty()) return -1;
  // The quotes are part of the search, so "http" does not match "https". The 4 below covers both
  // quotes, the colon and the space: for "http" found at 1, the number starts at 1 + 4 + 4 = 9.
  const size_t at = counts.find("\"" + std::string(server) + "\": ");
  return at == std::string::npos ? 0 : std::atoi(counts.c_str() + at + std::strlen(server) + 4);
}

std::string ServerPattern(std::size_t n) {
  static const std::string kPattern = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+/";
  std::string out;
  while (out.size() < n) out += kPattern;
  // The loop adds whole copies of 64 characters; for n = 100 it stops at 128 and the rest is cut
  // here.
  out.resize(n);
  return out;
}

std::unique_ptr<WebSession> RecordingWebSessions::Open(const CString& userAgent, DWORD* lastError) {
  if (refuseOpen) {
    if (lastError) *lastError = ERROR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
  if (lastError) *lastError = 0;
  return std::make_unique<RecordingSession>(*this, userAgent);
}

}  // namespace vk::testing
