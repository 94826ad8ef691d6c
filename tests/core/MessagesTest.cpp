#include "failures/Messages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <new>
#include <stdexcept>
#include <sys/stat.h>

using pellorin::Failure;
using pellorin::FailureKind;

// The sentences the user reads, once for every kind of failure. The
// system's part is glibc's Japanese text, as the ja_JP.UTF-8 locale that
// scripts/setup generates gives it.
TEST(Messages, EveryFailureInTheUsersWords)
{
    const std::string file = "/srv/asx/a.asx";
    const struct {
        Failure failure;
        std::string message;
    } cases[] = {
        {Failure(FailureKind::Open, ENOENT, file),
         "ファイル \"/srv/asx/a.asx\". そのようなファイルやディレクトリはありません は開けません"},
        {Failure(FailureKind::Open, EWOULDBLOCK, file),
         "ファイル \"/srv/asx/a.asx\". リソースが一時的に利用できません は開けません"},
        {Failure(FailureKind::Create, EACCES, file), "ファイル \"/srv/asx/a.asx\". 許可がありません を作成できません"},
        {Failure(FailureKind::Create, EISDIR, "/srv/asx/"), "ファイル \"/srv/asx/\". ディレクトリです を作成できません"},
        // A FIFO, socket or device, by what it is.
        {Failure::specialFile(FailureKind::Open, S_IFIFO, file), "ファイル \"/srv/asx/a.asx\". 名前付きパイプです は開けません"},
        {Failure::specialFile(FailureKind::Open, S_IFSOCK, file), "ファイル \"/srv/asx/a.asx\". ソケットです は開けません"},
        {Failure::specialFile(FailureKind::Create, S_IFCHR, file),
         "ファイル \"/srv/asx/a.asx\". キャラクタデバイスです を作成できません"},
        {Failure::specialFile(FailureKind::Create, S_IFBLK, file),
         "ファイル \"/srv/asx/a.asx\". ブロックデバイスです を作成できません"},
        // A file of /proc or /sys, whatever its kind.
        {Failure::kernelFile(FailureKind::Create, 0x9fa0, file),
         "ファイル \"/srv/asx/a.asx\". カーネルが作る仮想ファイルです を作成できません"},
        // A file dialog's rename and delete.
        {Failure(FailureKind::Rename, EEXIST, file), "ファイル \"/srv/asx/a.asx\". ファイルが存在します の名前を変更できません"},
        {Failure(FailureKind::Remove, ENOTEMPTY, "/srv/asx"), "ファイル \"/srv/asx\". ディレクトリは空ではありません を削除できません"},
        {Failure(FailureKind::Read, EIO, file), "ファイル \"/srv/asx/a.asx\". 入力/出力エラーです を読み込めません"},
        {Failure(FailureKind::ShortRead, 0, file), "ファイル \"/srv/asx/a.asx\". 読み込み中にファイルが短くなりました"},
        {Failure(FailureKind::TooLarge, 0, file), "ファイル \"/srv/asx/a.asx\". 2 GB 以上のファイルは読み込めません"},
        // A name that is no UTF-8 reads as Shift-JIS, a byte that is no character as \xHH.
        {Failure(FailureKind::Open, ENOENT, "/srv/\x83\x65\x83\x58\x83\x67/\xFF\x41.asx"),
         "ファイル \"/srv/テスト/\\xFFA.asx\". そのようなファイルやディレクトリはありません は開けません"},
        {Failure(FailureKind::Write, ENOSPC, file), "ストリームへの書き込みエラー"},
        {Failure(FailureKind::Write, EIO, file), "ストリームへの書き込みエラー"},
        // Written in place and not put back: the same words, then what is left.
        {Failure(FailureKind::WriteLeftDamaged, EIO, file),
         "ストリームへの書き込みエラー. ファイル \"/srv/asx/a.asx\". 元の内容に戻せず、書きかけのまま残っています"},
        {Failure(FailureKind::EditorRefused), "文字列の大きさがメモの制限を越えました"},
        {Failure(FailureKind::OutOfMemory), "メモリが足りません"},
        // A character that prints shows with its code; one that does not,
        // by its code alone.
        {Failure::noCode(U'😀', 2, 9), "2 行目の文字 \"😀\" (U+1F600) は Shift-JIS で書けません"},
        {Failure::noCode(U'é', 1, 0), "1 行目の文字 \"é\" (U+00E9) は Shift-JIS で書けません"},
        // A byte's stand-in by its byte, never by its private-use code.
        {Failure::noCode(0xF700, 1, 0), "1 行目のバイト 00 は読み込むとそこで文字列が終わるため書けません"},
        {Failure::byteReadBack(0x0D, 0, u"\n", 2, 4), "2 行目のバイト 0D は読み込むと改行になるため書けません"},
        {Failure::byteReadBack(0x83, u'A', u"ア", 1, 5), "1 行目のバイト 83 と後ろの \"A\" は \"ア\" と読まれるため書けません"},
        {Failure::byteReadBack(0x0D, 0xF70A, u"\n", 3, 0), "3 行目のバイト 0D と後ろの バイト 0A は 改行 と読まれるため書けません"},
        {Failure::byteReadBack(0x83, u'\n', u"\uF783\uF70D\n", 1, 1),
         "1 行目のバイト 83 と後ろの 改行 は バイト 83 0D、改行 と読まれるため書けません"},
        {Failure::byteReadBack(0x83, u'あ', u"モ\uF7A0", 2, 0), "2 行目のバイト 83 と後ろの \"あ\" は \"モ\"、バイト A0 と読まれるため書けません"},
        // 87 90, the second code of "≒", shows as the character it is drawn as.
        {Failure::byteReadBack(0x87, 0xF790, u"\uF300", 1, 0), "1 行目のバイト 87 と後ろの バイト 90 は \"≒\" と読まれるため書けません"},
        {Failure::noCode(0xA0, 2, 5), "2 行目の文字 U+00A0 は Shift-JIS で書けません"},
        {Failure::noCode(0x2028, 1, 0), "1 行目の文字 U+2028 は Shift-JIS で書けません"},
        {Failure::noCode(0x2029, 1, 0), "1 行目の文字 U+2029 は Shift-JIS で書けません"},
        {Failure::noCode(0, 3, 4), "3 行目の文字 U+0000 は Shift-JIS で書けません"},
        {Failure::noCode(0x85, 1, 0), "1 行目の文字 U+0085 は Shift-JIS で書けません"},
        {Failure::noCode(0x200B, 1, 0), "1 行目の文字 U+200B は Shift-JIS で書けません"},
        {Failure::noCode(0xFEFF, 1, 0), "1 行目の文字 U+FEFF は Shift-JIS で書けません"},
        {Failure::noCode(0x2003, 1, 0), "1 行目の文字 U+2003 は Shift-JIS で書けません"},
        {Failure::noCode(0xF6FF, 1, 0), "1 行目の文字 U+F6FF は Shift-JIS で書けません"}, // stands for nothing
        {Failure::noCode(0xE000, 1, 0), "1 行目の文字 U+E000 は Shift-JIS で書けません"},
        {Failure::noCode(0xF0000, 1, 0), "1 行目の文字 U+F0000 は Shift-JIS で書けません"},
        {Failure::noCode(0xD800, 1, 0), "1 行目の文字 U+D800 は Shift-JIS で書けません"},
        {Failure::noCode(0xE0041, 1, 0), "1 行目の文字 U+E0041 は Shift-JIS で書けません"},
        {Failure::noCode(0x1F00, 1, 0), "1 行目の文字 \"\u1F00\" (U+1F00) は Shift-JIS で書けません"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pellorin::failureMessage(c.failure), c.message) << c.failure.what();

    EXPECT_EQ(pellorin::messageOf(std::bad_alloc()), "メモリが足りません");
    EXPECT_EQ(pellorin::messageOf(Failure(FailureKind::EditorRefused)), "文字列の大きさがメモの制限を越えました");
    EXPECT_EQ(pellorin::messageOf(std::runtime_error("any other text")), "any other text");

    // The start-up failure box: a "." only where the message has none.
    EXPECT_EQ(pellorin::startupFailureText(Failure(FailureKind::OutOfMemory), "pellorin", 0x1234),
              "pellorin::Failure がモジュール pellorin の 00001234 で発生しました。\nメモリが足りません.\n");
    EXPECT_EQ(pellorin::startupFailureText(std::runtime_error("ends in a paren)"), "probe", 0xABCDEF012),
              "std::runtime_error がモジュール probe の ABCDEF012 で発生しました。\nends in a paren).\n");
    EXPECT_EQ(pellorin::startupFailureText(std::runtime_error("stop."), "probe", 0),
              "std::runtime_error がモジュール probe の 00000000 で発生しました。\nstop.\n");
}
