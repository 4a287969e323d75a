/*
 * Pins down the text helpers: conversion between UTF-8 and Windows-1252, digit and case handling,
 * and numbered section names. The tests are tables of input and expected bytes, with most of the
 * weight on malformed or borderline input.
 */
#include "core/Texto.h"

#include <gtest/gtest.h>

#include "core/Ini.h"

namespace lumo {
namespace {

TEST(Texto, Utf8ParaWin1252) {
    struct Caso {
        std::string utf8;
        std::string win1252;
    };
    for (const auto& c : std::initializer_list<Caso>{
             {"Água & Sabão", "\xC1gua & Sab\xE3o"},
             {"€ “aspas” – Ž",
              "\x80 \x93"
              "aspas\x94 \x96 \x8E"},
             {"ªº°", "\xAA\xBA\xB0"},
             {"中文 😀", "?? ?"},     // fora da página
             {"a\xC3", "a?"},        // sequência cortada
             {"\xC0\xAF", "?"},      // forma longa
             {"\xED\xA0\x80", "?"},  // substituto UTF-16
         }) {
        EXPECT_EQ(Utf8ParaWin1252(c.utf8), c.win1252) << c.utf8;
    }
}

TEST(Texto, Win1252IdaEVoltaParaTodosOsBytes) {
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    const std::string utf8 = Win1252ParaUtf8(bytes);
    // Windows-1252 leaves five byte values undefined, such as 0x81; they too must survive the
    // round trip.
    EXPECT_EQ(Utf8ParaWin1252(utf8), bytes);
    EXPECT_EQ(Win1252ParaUtf8("\x80\xC7"), "€Ç");
}

TEST(Texto, AuxiliaresDeDigitosECaixa) {
    EXPECT_EQ(SomenteNumeros("12.345.678/0001-95"), "12345678000195");
    EXPECT_EQ(SomenteNumeros("abc"), "");
    EXPECT_TRUE(SaoDigitos("0123"));
    EXPECT_FALSE(SaoDigitos(""));
    EXPECT_FALSE(SaoDigitos("12a"));
    EXPECT_EQ(PreencherEsquerda("12", 5), "00012");
    EXPECT_EQ(PreencherEsquerda("123456", 5), "123456");
    EXPECT_EQ(PreencherEsquerda("x", 3, ' '), "  x");
    EXPECT_EQ(MaiusculasAscii("mdfe-á"), "MDFE-á");
    EXPECT_TRUE(IgualSemCaixa("ab", "AB"));
    EXPECT_FALSE(IgualSemCaixa("ab", "abc"));
    EXPECT_TRUE(ContemSemCaixa("<ds:Signature>", "<DS:signature"));
    // The text ends one character before the match would complete.
    EXPECT_FALSE(ContemSemCaixa("<Signatur", "<signature"));
    EXPECT_TRUE(ContemSemCaixa("", ""));
    EXPECT_FALSE(ContemSemCaixa("", "a"));
    EXPECT_TRUE(ContemSemCaixa("xxMdFe", "mdfe"));
    EXPECT_FALSE(ContemSemCaixa("xxMdF", "mdfe"));
}

TEST(Texto, SecaoNumeradaComoTresDigitos) {
    EXPECT_EQ(SecaoNumerada("infCTe", {1, 42}), "infCTe001042");
    // Three digits is a minimum width: 1000 keeps its four.
    EXPECT_EQ(SecaoNumerada("", {999, 1000, 0}), "9991000000");
    // The sign counts towards the width, so -5 becomes -05.
    EXPECT_EQ(SecaoNumerada("x", {-5, -123}), "x-05-123");
}

}  // namespace
}  // namespace lumo
