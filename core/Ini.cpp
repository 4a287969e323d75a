#include "core/Ini.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "core/Excecoes.h"
#include "core/Texto.h"

namespace lumo {

namespace {

bool LerNumero(std::string_view t, int& n) {
    const auto r = std::from_chars(t.data(), t.data() + t.size(), n);
    return !t.empty() && r.ec == std::errc() && r.ptr == t.data() + t.size();
}

std::string_view Radical(std::string_view nome) {
    while (!nome.empty() && nome.back() >= '0' && nome.back() <= '9') nome.remove_suffix(1);
    return nome;
}

}  // namespace

std::size_t TIniTexto::THashSemCaixa::operator()(std::string_view nome) const {
    // FNV-1a sobre as letras em maiúsculas.
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : nome) h = (h ^ static_cast<unsigned char>(MaiusculaAscii(c))) * 1099511628211ull;
    return static_cast<std::size_t>(h);
}

bool TIniTexto::TIgualSemCaixa::operator()(std::string_view a, std::string_view b) const {
    return IgualSemCaixa(a, b);
}

TIniTexto::TIniTexto(std::string_view texto) {
    FIndice.reserve(static_cast<std::size_t>(std::count(texto.begin(), texto.end(), '[')));
    Secao* secao = nullptr;
    while (!texto.empty()) {
        const auto fim = texto.find('\n');
        const std::string_view l = ApararVista(texto.substr(0, fim));
        texto.remove_prefix(fim == std::string_view::npos ? texto.size() : fim + 1);
        if (l.empty() || l.front() == ';' || l.front() == '#') continue;
        if (l.front() == '[' && l.back() == ']') {
            secao = &Garantir(ApararVista(l.substr(1, l.size() - 2)));
            continue;
        }
        const auto igual = l.find('=');
        if (secao && igual != std::string_view::npos)
            secao->Escrever(ApararVista(l.substr(0, igual)), ApararVista(l.substr(igual + 1)));
    }
}

TIniTexto::Secao* TIniTexto::Buscar(std::string_view secao) {
    const std::size_t posicao = PosicaoDaSecao(secao);
    return posicao == std::string::npos ? nullptr : &FSecoes[posicao];
}

const TIniTexto::Secao* TIniTexto::Buscar(std::string_view secao) const {
    return const_cast<TIniTexto*>(this)->Buscar(secao);
}

constexpr std::size_t kIndexarAPartirDe = 16;

std::size_t TIniTexto::Secao::Achar(std::string_view chave) const {
    if (indice) {
        const auto achada = indice->find(chave);
        return achada == indice->end() ? std::string::npos : achada->second;
    }
    for (std::size_t i = 0; i < chaves.size(); ++i)
        if (IgualSemCaixa(chaves[i].first, chave)) return i;
    return std::string::npos;
}

void TIniTexto::Secao::Escrever(std::string_view chave, std::string_view valor) {
    if (const std::size_t i = Achar(chave); i != std::string::npos) {
        chaves[i].second = std::string(valor);
        return;
    }
    chaves.emplace_back(std::string(chave), std::string(valor));
    if (chaves.size() > kIndexarAPartirDe) {
        indice->emplace(chaves.back().first, chaves.size() - 1);
    } else if (chaves.size() == kIndexarAPartirDe) {
        indice = std::make_unique<TIndice<std::string>>();
        for (std::size_t i = 0; i < chaves.size(); ++i) indice->emplace(chaves[i].first, i);
    }
}

std::size_t TIniTexto::PosicaoDaSecao(std::string_view secao) const {
    if (!FRadicais.contains(Radical(secao))) return std::string::npos;
    const auto achada = FIndice.find(secao);
    return achada == FIndice.end() ? std::string::npos : achada->second;
}

const std::string* TIniTexto::Valor(std::size_t posicaoDaSecao, std::string_view chave) const {
    if (posicaoDaSecao >= FSecoes.size()) return nullptr;
    const Secao& s = FSecoes[posicaoDaSecao];
    const std::size_t i = s.Achar(chave);
    return i == std::string::npos ? nullptr : &s.chaves[i].second;
}

std::string_view TIniTexto::NomeDaSecao(std::size_t posicao) const {
    return posicao < FSecoes.size() ? std::string_view(FSecoes[posicao].nome) : std::string_view();
}

const std::string* TIniTexto::Valor(std::string_view secao, std::string_view chave) const {
    return Valor(PosicaoDaSecao(secao), chave);
}

bool TIniTexto::SecaoExiste(std::string_view secao) const {
    return Buscar(secao) != nullptr;
}

bool TIniTexto::ChaveExiste(std::string_view secao, std::string_view chave) const {
    return Valor(secao, chave) != nullptr;
}

std::vector<std::string> TIniTexto::Chaves(std::string_view secao) const {
    std::vector<std::string> nomes;
    if (const Secao* s = Buscar(secao))
        for (const auto& par : s->chaves) nomes.push_back(par.first);
    return nomes;
}

TIniTexto::Secao& TIniTexto::Garantir(std::string_view secao) {
    // Quem escreve costuma seguir na mesma seção: ela não passa pelo índice a cada chave.
    if (FUltima < FSecoes.size() && IgualSemCaixa(FSecoes[FUltima].nome, secao)) return FSecoes[FUltima];
    if (const auto achada = FIndice.find(secao); achada != FIndice.end()) {
        FUltima = achada->second;
        return FSecoes[FUltima];
    }
    Secao& nova = FSecoes.emplace_back();
    nova.nome = secao;
    FUltima = FSecoes.size() - 1;
    FIndice.emplace(nova.nome, FUltima);
    // emplace montaria o nó antes de saber que o radical já está lá.
    if (const std::string_view radical = Radical(secao); !FRadicais.contains(radical)) FRadicais.emplace(radical);
    return nova;
}

void TIniTexto::CriarSecao(std::string_view secao) {
    Garantir(secao);
}

void TIniTexto::EscreverTexto(std::string_view secao, std::string_view chave, std::string_view valor) {
    Garantir(secao).Escrever(chave, valor);
}

void TIniTexto::EscreverInteiro(std::string_view secao, std::string_view chave, long long valor) {
    EscreverTexto(secao, chave, std::to_string(valor));
}

void TIniTexto::EscreverLogico(std::string_view secao, std::string_view chave, bool valor) {
    EscreverTexto(secao, chave, valor ? "1" : "0");
}

bool TIniTexto::LerLogico(std::string_view secao, std::string_view chave, bool padrao) const {
    const std::string* v = Valor(secao, chave);
    if (!v) return padrao;
    if (*v == "1" || IgualSemCaixa(*v, "true")) return true;
    if (*v == "0" || IgualSemCaixa(*v, "false")) return false;
    return padrao;
}

template <class Anexar>
void TIniTexto::Percorrer(Anexar&& anexar) const {
    for (const auto& s : FSecoes) {
        anexar("[");
        anexar(s.nome);
        anexar("]\n");
        for (const auto& [nome, valor] : s.chaves) {
            anexar(nome);
            anexar("=");
            anexar(valor);
            anexar("\n");
        }
        anexar("\n");
    }
}

std::string TIniTexto::Texto() const {
    // Do tamanho exato: um INI de megabytes não passa por realocações.
    std::size_t tamanho = 0;
    Percorrer([&](std::string_view parte) { tamanho += parte.size(); });
    std::string texto;
    texto.reserve(tamanho);
    Percorrer([&](std::string_view parte) { texto += parte; });
    return texto;
}

std::string TIniTexto::LerTexto(std::string_view secao, std::string_view chave, std::string_view padrao) const {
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
    return v ? DecimalDoIni(*v).value_or(padrao) : padrao;
}

TDataHora TIniTexto::LerDataHora(std::string_view secao, std::string_view chave, TDataHora padrao) const {
    const std::string* v = Valor(secao, chave);
    return v ? DataHoraDoIni(*v).value_or(padrao) : padrao;
}

std::optional<double> DecimalDoIni(std::string_view texto) {
    if (texto.empty()) return std::nullopt;
    std::string t(texto);
    std::replace(t.begin(), t.end(), ',', '.');
    double d = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), d);
    if (r.ec == std::errc() && r.ptr == t.data() + t.size()) return d;
    return std::nullopt;
}

std::optional<TDataHora> DataHoraDoIni(std::string_view t) {
    if (t.size() < 10) return std::nullopt;
    int ano, mes, dia, h = 0, m = 0, s = 0;
    const bool iso = t[4] == '-';
    if (!LerNumero(t.substr(iso ? 0 : 6, 4), ano) || !LerNumero(t.substr(iso ? 5 : 3, 2), mes) ||
        !LerNumero(t.substr(iso ? 8 : 0, 2), dia))
        return std::nullopt;
    if (t.size() >= 16 && (!LerNumero(t.substr(11, 2), h) || !LerNumero(t.substr(14, 2), m))) return std::nullopt;
    if (t.size() >= 19 && !LerNumero(t.substr(17, 2), s)) return std::nullopt;
    return TDataHora::TentarCriar(ano, mes, dia, h, m, s);
}

std::string SecaoNumerada(std::string_view nome, std::initializer_list<int> indices) {
    // Como "%03d": três posições com zeros à esquerda, o sinal entre elas.
    std::string secao(nome);
    char buf[16];
    for (const int i : indices) {
        const long long valor = i;
        const auto [fim, erro] = std::to_chars(buf, buf + sizeof buf, valor < 0 ? -valor : valor);
        const auto digitos = static_cast<std::size_t>(fim - buf);
        const std::size_t largura = valor < 0 ? 2 : 3;
        if (valor < 0) secao += '-';
        if (digitos < largura) secao.append(largura - digitos, '0');
        secao.append(buf, fim);
    }
    return secao;
}

std::optional<long long> TIniTexto::LerFaixa(std::string_view secao, std::string_view chave, long long minimo,
                                             long long maximo, const char* significado) const {
    const std::string texto = Aparar(LerTexto(secao, chave));
    if (texto.empty()) return std::nullopt;
    long long valor = 0;
    const auto r = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    if (r.ec == std::errc() && r.ptr == texto.data() + texto.size() && valor >= minimo && valor <= maximo) return valor;
    throw ELumoDFeException("Valor inválido em [" + std::string(secao) + "] " + std::string(chave) + ": \"" + texto +
                            "\" (de " + std::to_string(minimo) + " a " + std::to_string(maximo) +
                            (significado ? std::string("; ") + significado : std::string()) + ")");
}

}  // namespace lumo
