#include "core/Ini.h"

#include <charconv>
#include <cstdio>
#include <sstream>

#include "core/Texto.h"

namespace lumo {

namespace {

std::string Chave(std::string_view nome) { return MaiusculasAscii(ApararVista(nome)); }

bool LerNumero(std::string_view t, int& n) {
    const auto r = std::from_chars(t.data(), t.data() + t.size(), n);
    return !t.empty() && r.ec == std::errc() && r.ptr == t.data() + t.size();
}

}  // namespace

TIniTexto::TIniTexto(std::string_view texto) {
    std::istringstream linhas{std::string(texto)};
    std::map<std::string, std::string>* atual = nullptr;
    for (std::string linha; std::getline(linhas, linha);) {
        const std::string_view l = ApararVista(linha);
        if (l.empty() || l.front() == ';' || l.front() == '#') continue;
        if (l.front() == '[' && l.back() == ']') {
            atual = &FSecoes[Chave(l.substr(1, l.size() - 2))];
            continue;
        }
        const auto igual = l.find('=');
        if (!atual || igual == std::string_view::npos) continue;
        (*atual)[Chave(l.substr(0, igual))] = std::string(ApararVista(l.substr(igual + 1)));
    }
}

const std::string* TIniTexto::Valor(std::string_view secao, std::string_view chave) const {
    const auto s = FSecoes.find(Chave(secao));
    if (s == FSecoes.end()) return nullptr;
    const auto c = s->second.find(Chave(chave));
    return c == s->second.end() ? nullptr : &c->second;
}

bool TIniTexto::SecaoExiste(std::string_view secao) const { return FSecoes.count(Chave(secao)) > 0; }

std::string TIniTexto::LerTexto(std::string_view secao, std::string_view chave,
                                std::string_view padrao) const {
    const std::string* v = Valor(secao, chave);
    return v ? *v : std::string(padrao);
}

long long TIniTexto::LerInteiro(std::string_view secao, std::string_view chave, long long padrao) const {
    const std::string* v = Valor(secao, chave);
    long long n = 0;
    if (!v) return padrao;
    const auto r = std::from_chars(v->data(), v->data() + v->size(), n);
    return (r.ec == std::errc() && r.ptr == v->data() + v->size()) ? n : padrao;
}

double TIniTexto::LerDecimal(std::string_view secao, std::string_view chave, double padrao) const {
    const std::string* v = Valor(secao, chave);
    if (!v || v->empty()) return padrao;
    std::string t = *v;
    for (char& c : t)
        if (c == ',') c = '.';
    double d = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), d);
    return (r.ec == std::errc() && r.ptr == t.data() + t.size()) ? d : padrao;
}

TDataHora TIniTexto::LerDataHora(std::string_view secao, std::string_view chave,
                                 TDataHora padrao) const {
    const std::string* v = Valor(secao, chave);
    if (!v || v->size() < 10) return padrao;
    const std::string_view t = *v;
    int ano, mes, dia, h = 0, m = 0, s = 0;
    const bool iso = t[4] == '-';
    if (!LerNumero(t.substr(iso ? 0 : 6, 4), ano) || !LerNumero(t.substr(iso ? 5 : 3, 2), mes) ||
        !LerNumero(t.substr(iso ? 8 : 0, 2), dia))
        return padrao;
    if (t.size() >= 16 && (!LerNumero(t.substr(11, 2), h) || !LerNumero(t.substr(14, 2), m)))
        return padrao;
    if (t.size() >= 19 && !LerNumero(t.substr(17, 2), s)) return padrao;
    return TDataHora::TentarCriar(ano, mes, dia, h, m, s).value_or(padrao);
}

}  // namespace lumo
