// encrypt and decrypt against the openssl command line: what one side writes, the other reads, with a
// password (salted, MD5 over one iteration), with a raw key, and with RSA keys made by openssl here.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/exec/ciphers.h"
#include "tests/engine/commands/script_fixture.h"
#include "tests/support/local_peers.h"

namespace
{

// Gives each test a fresh directory under /tmp. Shell commands run there and name files bare,
// while scripts need the full path that Path and Quote build, so both sides meet at the same file.
class CiphersTest : public ScriptTest
{
  protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        char t_template[] = "/tmp/qv_ciphers_XXXXXX";
        ASSERT_NE(mkdtemp(t_template), nullptr);
        m_dir = t_template;
    }
    void TearDown() override
    {
        std::error_code t_error;
        // The overload with an error code does not throw, so a failed removal cannot keep the base
        // TearDown from running.
        std::filesystem::remove_all(m_dir, t_error);
        ScriptTest::TearDown();
    }
    std::string Path(const char *p_name) const { return (std::filesystem::path(m_dir) / p_name).string(); }
    int Shell(const std::string &p_command) const { return local_peers::Shell(m_dir, p_command); }
    // A file that can't be opened reads as an empty string, so a missing output shows up as a
    // failed comparison with the expected text.
    static std::string ReadFile(const std::string &p_path)
    {
        std::ifstream t_in(p_path, std::ios::binary);
        std::stringstream t_text;
        t_text << t_in.rdbuf();
        return t_text.str();
    }
    static void WriteFile(const std::string &p_path, const std::string &p_bytes)
    {
        std::ofstream t_out(p_path, std::ios::binary);
        t_out << p_bytes;
    }
    std::string Quote(const char *p_name) const { return "\"binfile:" + Path(p_name) + "\""; }

    std::string m_dir;
};

TEST_F(CiphersTest, PasswordModeReadsAndWritesWhatTheCommandLineDoes)
{
    // This is 64 bytes, exactly four AES blocks, so the padding must add a whole fifth one: 16
    // bytes of header and salt, then 80 of cipher text.
    const std::string t_plain = "The quick brown fox\nleaps over 1234567890 lazy dogs, twice over.";
    WriteFile(Path("plain"), t_plain);
    ASSERT_EQ(Run("encrypt url " + Quote("plain") + " using \"aes-256-cbc\" with password \"s3cret\"\n"
                  "put it into url " + Quote("ours.enc") + "\n"
                  "put the result into gR\n"
                  "put (byte 1 to 8 of it) into gS\n"),
              kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "");
    EXPECT_EQ(Global("gS"), "Salted__");
    // Without -iter or -pbkdf2, openssl derives key and IV in a single round. The digest has to be
    // named because the default in current releases is not MD5.
    ASSERT_EQ(Shell("openssl enc -d -aes-256-cbc -md md5 -pass pass:s3cret -in ours.enc -out back"), 0);
    EXPECT_EQ(ReadFile(Path("back")), t_plain);

    ASSERT_EQ(Shell("openssl enc -aes-256-cbc -md md5 -pass pass:s3cret -in plain -out theirs.enc"), 0);
    ASSERT_EQ(Run("decrypt url " + Quote("theirs.enc") + " using \"aes-256-cbc\" with password \"s3cret\"\n"
                  "put it into gR\n"
                  "decrypt url " + Quote("theirs.enc") + " using \"aes-256-cbc\" with password \"wrong\"\n"
                  // The salt is random, so about one wrong key in 256 still ends in valid padding: the
                  // decryption must then fail or give anything but the plain text.
                  "put (the result is not empty) or (it is not gR) into gS\n"),
              kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), t_plain);
    EXPECT_EQ(Global("gS"), "true");
}

// With a raw key there is no salt and no header: openssl given -K takes the file as cipher text
// from its first byte. The IV isn't stored either, so both sides must start from the same 16 zero
// bytes.
TEST_F(CiphersTest, KeyModeStartsFromAZeroIv)
{
    // 32 key bytes in hex for the command line; the script gives them as text.
    const std::string t_key = "0123456789abcdef0123456789ABCDEF";
    std::string t_hex;
    for (unsigned char c : t_key)
    {
        // Two digits and the terminator: '0' becomes "30" and 'A' becomes "41", so 32 key bytes
        // give 64 digits.
        char t_pair[3];
        snprintf(t_pair, sizeof(t_pair), "%02x", c);
        t_hex += t_pair;
    }
    // The first 16 characters fill one block. In CBC a wrong IV garbles that block alone and
    // leaves "and more" intact, which tells an IV fault from a key fault.
    WriteFile(Path("plain"), "sixteen bytes!!!and more");
    ASSERT_EQ(Run("encrypt url " + Quote("plain") + " using \"aes-256-cbc\" with key \"" + t_key + "\" at 256 bit\n"
                  "put it into url " + Quote("ours.enc") + "\n"
                  "encrypt \"x\" using \"aes-256-cbc\" with key \"short\"\n"
                  "put the result into gR\n"
                  "encrypt \"x\" using \"no-such-cipher\" with password \"p\"\n"
                  "put the result into gS\n"
                  "encrypt \"x\" using \"aes-256-cbc\" with password \"p\" at 4096 bit\n"
                  "put the result into gT\n"),
              kZVExecStatusNormal);
    // These faults go into the result, so the script still runs to its end with normal status.
    // "short" is 5 bytes, or 40 bits, where this cipher takes 256.
    EXPECT_EQ(Global("gR"), "invalid keystring for specified keysize");
    EXPECT_EQ(Global("gS"), "invalid cipher name");
    EXPECT_EQ(Global("gT"), "invalid key size");
    ASSERT_EQ(Shell("openssl enc -d -aes-256-cbc -K " + t_hex +
                    " -iv 00000000000000000000000000000000 -in ours.enc -out back"),
              0);
    EXPECT_EQ(ReadFile(Path("back")), "sixteen bytes!!!and more");
}

// The same password and salt derive the same key, so two runs agree. With no salt given a random
// one is used, and two runs on the same text differ.
TEST_F(CiphersTest, SaltAndIvGivenMakeTheSameOutputEachTime)
{
    ASSERT_EQ(Run("encrypt \"abc\" using \"aes-128-cbc\" with password \"p\" and salt \"12345678\" and iv \"x\"\n"
                  "put it into tOne\n"
                  "encrypt \"abc\" using \"aes-128-cbc\" with password \"p\" and salt \"12345678\" and iv \"x\"\n"
                  "put (it is tOne) into gR\n"
                  "encrypt \"abc\" using \"aes-128-cbc\" with password \"p\"\n"
                  "put it into tTwo\n"
                  "encrypt \"abc\" using \"aes-128-cbc\" with password \"p\"\n"
                  "put (it is not tTwo) into gS\n"
                  "decrypt tTwo using \"aes-128-cbc\" with password \"p\"\n"
                  "put it into gT\n"),
              kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "true");
    EXPECT_EQ(Global("gS"), "true");
    // tTwo decrypts without its salt being named, because the salt travels in the data's first 16
    // bytes.
    EXPECT_EQ(Global("gT"), "abc");
}

TEST_F(CiphersTest, FaultsOfTheOldFormFailLoudly)
{
    // A salt header cut short (10 to 15 bytes) is invalid data, not a read past its end.
    for (const char *t_data : {"Salted__ab", "Salted__abcdefg"})
    {
        // A full header is 16 bytes, 8 of "Salted__" and 8 of salt; these inputs carry 2 and 7
        // salt bytes. The direct call shows the exact code returned.
        ZVCipherRequest t_request{false, true, "aes-128-cbc", "p", "", "", 0};
        std::string t_output;
        EXPECT_EQ(ZVSecurityCipher(t_request, t_data, t_output), kZVCipherInvalidData) << t_data;
    }
    // A bit count above 65535 is an error, not a command that silently does nothing.
    EXPECT_EQ(Run("put \"untouched\" into it\n"
                  "encrypt \"x\" using \"aes-128-cbc\" with password \"p\" at 70000 bit\n"),
              kZVExecStatusError);
}

TEST_F(CiphersTest, RsaAgainstTheCommandLine)
{
    ASSERT_EQ(Shell("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out private.pem && "
                    "openssl pkey -in private.pem -pubout -out public.pem"),
              0);
    const std::string t_message = "a message for the key";
    WriteFile(Path("message"), t_message);
    // Theirs encrypted with the public key: ours decrypts with the private one; and the reverse.
    ASSERT_EQ(Shell("openssl pkeyutl -encrypt -pubin -inkey public.pem -in message -out theirs.enc"), 0);
    std::string t_keys = "put url \"file:" + Path("private.pem") + "\" into tPrivate\n" + "put url \"file:" +
                         Path("public.pem") + "\" into tPublic\n";
    ASSERT_EQ(Run(t_keys + "decrypt url " + Quote("theirs.enc") + " using rsa with private key tPrivate\n"
                  "put it & \"|\" & the result into gR\n"
                  "encrypt url " + Quote("message") + " using rsa with public key tPublic\n"
                  "put it into url " + Quote("ours.enc") + "\n"
                  "encrypt url " + Quote("message") + " using rsa with private key tPrivate\n"
                  "put it into url " + Quote("ours.sig") + "\n"
                  "encrypt (byte 1 to 117 of (url " + Quote("message") + " & format(\"%0117d\", 0))) using rsa with "
                  "public key tPublic\n"
                  "put the result into gS\n"
                  "encrypt \"x\" using rsa with public key \"not a key\"\n"
                  "put item 1 of the result into gT\n"),
              kZVExecStatusNormal);
    // Nothing after the bar means the result was empty, so one string checks both the text and the
    // absence of an error.
    EXPECT_EQ(Global("gR"), t_message + "|");
    // A 1024-bit key works on 128 bytes, and PKCS #1 v1.5 padding takes at least 11 of them,
    // leaving 117. The script joins 21 message bytes and 117 zeros, cuts the 138 down to 117, and
    // expects that length to be refused already.
    EXPECT_EQ(Global("gS").substr(0, 24), "error: message too large");
    EXPECT_EQ(Global("gT").substr(0, 18), "error: invalid key");
    ASSERT_EQ(Shell("openssl pkeyutl -decrypt -inkey private.pem -in ours.enc -out back"), 0);
    EXPECT_EQ(ReadFile(Path("back")), t_message);
    ASSERT_EQ(Shell("openssl pkeyutl -verifyrecover -pubin -inkey public.pem -in ours.sig -out recovered"), 0);
    EXPECT_EQ(ReadFile(Path("recovered")), t_message);

    // Signed by the command line, verified here with the public key.
    ASSERT_EQ(Shell("openssl pkeyutl -sign -inkey private.pem -in message -out theirs.sig"), 0);
    // Given no digest, pkeyutl -sign pads and signs the input itself, so decrypting with the
    // public key yields the message and not a hash.
    ASSERT_EQ(Run(t_keys + "decrypt url " + Quote("theirs.sig") + " using rsa with public key tPublic\n"
                  "put it into gR\n"),
              kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), t_message);
}

} // namespace
