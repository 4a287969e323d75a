/*
 * Finds groups and fields in XML text by searching for their tags, without building a tree.
 * SetArquivo stores the text, rExtrai narrows it level by level, each level being a slice of the
 * one above, and the field reads then search the current group and convert what they find. Levels
 * are kept as offsets into FArquivo, and generation numbers tell whether a remembered list
 * position still belongs to the same parent. A parent level must therefore be extracted before its
 * children, and a new file undoes them all.
 */
#include "document/Leitor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>

#include "core/Arquivo.h"
#include "core/Excecoes.h"
#include "core/MarcacaoXml.h"
#include "core/Texto.h"
#include "document/detalhe/BuscaDeTags.h"

namespace lumo {

namespace {

using enum TkmrTipoCampo;
using leitura::TBusca;
constexpr auto npos = std::string_view::npos;

// Posição com "não achou" menor que qualquer achado, como nas comparações da leitura.
long long Ordem(std::size_t pos) {
    return pos == npos ? -1 : static_cast<long long>(pos);
}

[[noreturn]] void ErroConversao(std::string_view conteudo) {
    throw ELumoConversaoException("\"" + std::string(conteudo) + "\" não é uma data ou hora válida");
}

// Número dos caracteres [inicio, inicio + tamanho) (posições de 1); ausentes dão `ausente`.
int Parte(std::string_view texto, std::size_t posicao, std::size_t tamanho, bool exigir, std::string_view conteudo) {
    // Positions count from 1. A piece cut short by the end of the text is still accepted: in
    // "2024-1", two characters from position 6 give 1.
    if (posicao - 1 >= texto.size()) {
        if (exigir) ErroConversao(conteudo);
        return 0;
    }
    const std::string_view trecho = texto.substr(posicao - 1, tamanho);
    int n = 0;
    const auto r = std::from_chars(trecho.data(), trecho.data() + trecho.size(), n);
    // from_chars stops at the first character that is not a digit, so the end pointer is compared
    // too; otherwise "1:" would pass as 1.
    if (r.ec != std::errc() || r.ptr != trecho.data() + trecho.size()) ErroConversao(conteudo);
    return n;
}

TDataHora Montar(std::string_view conteudo, int ano, int mes, int dia, int hora = 0, int minuto = 0, int segundo = 0) {
    if (auto d = TDataHora::TentarCriar(ano, mes, dia, hora, minuto, segundo)) return *d;
    ErroConversao(conteudo);
}

TDataHora LerDataHora(TkmrTipoCampo tipo, std::string_view c) {
    // An empty or missing field is not an error: it gives a default TDataHora, while malformed
    // content throws.
    if (c.empty()) return TDataHora();
    const auto p = [&](std::size_t pos, std::size_t tam, bool exigir = true) { return Parte(c, pos, tam, exigir, c); };
    switch (tipo) {
        case tcDat:
            return Montar(c, p(1, 4), p(6, 2), p(9, 2));
        case tcDatCFe:
            return Montar(c, p(1, 4), p(5, 2), p(7, 2));
        case tcDatVcto:
            return Montar(c, p(7, 4), p(4, 2), p(1, 2));
        case tcDatBol:
            return Montar(c, p(5, 4), p(3, 2), p(1, 2));
        case tcHor:
            // A time alone is placed on 30/12/1899. Seconds may be missing, so "13:45" is read
            // with 0 seconds.
            return Montar(c, 1899, 12, 30, p(1, 2), p(4, 2), p(7, 2, false));
        case tcHorCFe:
            return Montar(c, 1899, 12, 30, p(1, 2), p(3, 2), p(5, 2, false));
        case tcDatHorCFe:
            return Montar(c, p(1, 4), p(5, 2), p(7, 2), p(9, 2), p(11, 2), p(13, 2, false));
        default: {  // tcDatHor
            // Without a slash the year comes first, as in "2024-05-10T13:45:30-03:00": the hour is
            // at position 12, the minutes at 15 and the seconds at 18. The offset after them is
            // not read.
            if (c.find('/') == npos)
                return Montar(c, p(1, 4), p(6, 2), p(9, 2), p(12, 2, false), p(15, 2, false), p(18, 2, false));
            // With the day first, the time starts at position 12 after a "T" or a space, or at 11
            // when it is joined to the year, as in "10/05/202413:45".
            const std::size_t h = (c.size() > 10 && (c[10] == 'T' || c[10] == ' ')) ? 12 : 11;
            return Montar(c, p(7, 4), p(4, 2), p(1, 2), p(h, 2, false), p(h + 3, 2, false), p(h + 6, 2, false));
        }
    }
}

long long LerInteiro(std::string_view conteudo) {
    const std::string digitos = SomenteNumeros(conteudo);
    long long n = 0;
    // Eighteen digits fit in a long long, so the conversion cannot overflow; digits beyond those
    // are ignored. With no digits, n stays 0.
    std::from_chars(digitos.data(), digitos.data() + std::min<std::size_t>(digitos.size(), 18), n);
    return n;
}

bool Hexadecimal(std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789abcdefABCDEF") == npos;
}

// "&#x..;": pares de dígitos como bytes Windows-1252; dígitos não hexadecimais ficam.
std::string ReferenciaHexadecimal(std::string_view digitos) {
    if (!Hexadecimal(digitos)) return std::string(digitos);
    std::string bytes;
    for (std::size_t i = 0; i + 1 < digitos.size(); i += 2)
        bytes += static_cast<char>(std::stoi(std::string(digitos.substr(i, 2)), nullptr, 16));
    return Win1252ParaUtf8(bytes);
}

// Troca em vez de atribuir: um texto curto atribuído guardaria o buffer do anterior,
// que pode ser um documento inteiro.
void Substituir(std::string& atual, std::string novo) {
    atual.swap(novo);
}

}  // namespace

double LerDecimal(std::string_view texto, double padrao) {
    std::string s = Aparar(texto);
    for (char& c : s)
        if (c == ',') c = '.';
    // Removes every separator but the last: "1.234,56" has become "1.234.56" and ends as
    // "1234.56". Each removal shifts the last one back by one place, hence the decrement. A single
    // separator counts as the decimal one, so "1.234" is 1.234.
    for (auto ultimo = s.rfind('.'), pos = s.find('.'); pos < ultimo; pos = s.find('.')) {
        s.erase(pos, 1);
        --ultimo;
    }
    // from_chars does not accept a leading plus sign.
    if (!s.empty() && s[0] == '+') s.erase(0, 1);
    double valor = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), valor);
    // The whole text must be consumed: "12abc" gives padrao, not 12.
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return padrao;
    return valor;
}

double LerDecimalImplicito(std::string_view texto, int casas) {
    // The padding guarantees at least casas characters, without which the insertion position below
    // would wrap around.
    std::string digitos = PreencherEsquerda(SomenteNumeros(texto), static_cast<std::size_t>(casas));
    digitos.insert(digitos.size() - static_cast<std::size_t>(casas), ".");
    return LerDecimal(digitos);
}

std::string DecodificarTextoXML(std::string_view texto) {
    if (std::none_of(texto.begin(), texto.end(), [](char c) { return c == '&' || c == '<'; })) return Aparar(texto);
    static constexpr std::string_view kAbreCData = "<![CDATA[";
    // Entities are not decoded in text that holds a CDATA section, because there they are literal
    // characters.
    if (const auto abre = texto.find(kAbreCData); abre != npos) {
        std::string s(texto);
        s.erase(abre, kAbreCData.size());
        if (const auto fecha = s.find("]]>"); fecha != npos) s.erase(fecha, 3);
        return Aparar(s);
    }
    static constexpr std::pair<std::string_view, char> kEntidades[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
    std::string saida;
    saida.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size();) {
        if (texto[i] != '&') {
            saida += texto[i++];
            continue;
        }
        bool trocou = false;
        // The scan resumes after the replaced entity, so its result is not decoded again:
        // "&amp;lt;" becomes "&lt;" and not "<".
        for (const auto& [entidade, caractere] : kEntidades) {
            if (texto.substr(i, entidade.size()) == entidade) {
                saida += caractere;
                i += entidade.size();
                trocou = true;
                break;
            }
        }
        if (trocou) continue;
        const auto fim = texto.find(';', i);
        if (texto.substr(i, 3) == "&#x" && fim != npos) {
            saida += ReferenciaHexadecimal(texto.substr(i + 3, fim - i - 3));
            i = fim + 1;
            continue;
        }
        // An ampersand that starts no known reference is kept as an ordinary character.
        saida += texto[i++];
    }
    return Aparar(saida);
}

std::size_t PosLast(std::string_view subStr, std::string_view s) {
    // rfind would report an empty subStr as found at the end; here it counts as absent.
    if (subStr.empty()) return 0;
    const auto pos = s.rfind(subStr);
    return pos == npos ? 0 : pos + 1;
}

// Um arquivo novo desfaz os níveis extraídos do anterior.
void TLeitor::SetArquivo(std::string texto) {
    Substituir(FArquivo, TextoDeLeitura(std::move(texto)));
    FMapa.Limpar();
    FNiveis.fill({});
    // New generations make the remembered list positions stale. The counter is not reset, so an
    // old number cannot match again.
    for (auto& geracao : FGeracoes) geracao = FProximaGeracao++;
    FGrupo = {};
}

void TLeitor::SetGrupo(std::string texto) {
    // This text lies outside FArquivo, so it serves the field reads but does not change where
    // rExtrai searches.
    Substituir(FGrupoProprio, TextoDeLeitura(std::move(texto)));
    FGrupo = FGrupoProprio;
}

bool TLeitor::CarregarArquivo(const std::string& caminho) {
    std::string bruto = LerArquivoLimitado(caminho);
    // Drops the UTF-8 byte order mark, which would otherwise stay in front of the first tag.
    if (bruto.rfind("\xEF\xBB\xBF", 0) == 0) bruto.erase(0, 3);
    std::string texto;
    texto.reserve(bruto.size() + bruto.size() / 32);
    std::istringstream linhas(bruto);
    for (std::string linha; std::getline(linhas, linha);) {
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        texto += linha;
        texto += "\r\n";
    }
    SetArquivo(std::move(texto));
    return true;
}

TLeitor::TMapa::TMapa() = default;
TLeitor::TMapa::TMapa(const TMapa&) noexcept {}
TLeitor::TMapa& TLeitor::TMapa::operator=(const TMapa&) noexcept {
    // The map held here describes the text being replaced, so it is dropped and built again on
    // demand.
    Limpar();
    return *this;
}
TLeitor::TMapa::~TMapa() = default;

void TLeitor::TMapa::Limpar() {
    FMapa.reset();
}

leitura::TBusca TLeitor::Busca(std::string_view texto) const {
    // The map is built only when both the slice and the file are large enough; smaller searches go
    // straight through the text.
    if (texto.size() < leitura::kTrechoComMapa || FArquivo.size() < leitura::kTextoGrande) return leitura::TBusca();
    if (!FMapa.FMapa) FMapa.FMapa = std::make_unique<leitura::TMapaDeTags>(FArquivo);
    return FMapa.FMapa->Contem(texto) ? leitura::TBusca(FMapa.FMapa.get()) : leitura::TBusca();
}

void TLeitor::DefinirNivel(int nivel, std::string_view texto) {
    // The offset comes from pointer subtraction, so texto must be a view into FArquivo. The new
    // generation invalidates list positions remembered for the level below.
    FNiveis[static_cast<std::size_t>(nivel)] = {static_cast<std::size_t>(texto.data() - FArquivo.data()), texto.size()};
    FGeracoes[static_cast<std::size_t>(nivel)] = FProximaGeracao++;
}

std::string_view TLeitor::rExtrai(int nivel, std::string_view tagInicio, std::string_view tagFim, int item) {
    // Clearing the group first means that field reads after a failed extraction find nothing,
    // rather than data from the previous group.
    FGrupo = {};
    if (nivel < 1 || nivel >= kNiveis || item < 1) return {};
    const std::string_view inicio = ApararVista(tagInicio);
    const std::string_view fim = ApararVista(tagFim).empty() ? inicio : ApararVista(tagFim);
    const auto n = static_cast<std::size_t>(nivel);
    const std::string_view pai = Nivel(nivel - 1);
    const TAgulha fechamento("</", fim, ">");

    // Itens contam por tags de fechamento; seguindo a mesma lista, parte do item anterior.
    Continuacao& c = FContinuacoes[n];
    std::size_t posicao = 0;
    int pulados = 0;
    // After item 1, a request for item 2 under the same parent and tags starts right behind item
    // 1. Asking for the same or an earlier item starts again from the beginning of the parent.
    if (c.item > 0 && c.item < item && c.geracaoPai == FGeracoes[n - 1] && c.tagInicio == inicio && c.tagFim == fim) {
        posicao = c.posicao;
        pulados = c.item;
    }
    const TBusca busca = Busca(pai);
    for (int i = pulados; i < item - 1; ++i) {
        const auto pos = busca.Buscar(pai, fechamento, posicao);
        if (pos == npos) return {};
        posicao = pos + fechamento.size();
    }

    // O fechamento "</TagFim>" ou, sem ele, o primeiro "</TagFim:...>".
    std::size_t corte = npos;
    const auto [pos, sufixo] = busca.BuscarComSufixo(pai, TAgulha("</", fim), posicao, '>', ':');
    if (pos != npos && sufixo == '>') {
        corte = pos + fechamento.size();
    } else if (pos != npos) {
        const auto gt = pai.find('>', pos);
        corte = gt == npos ? pai.size() : gt + 1;
    }
    if (corte == npos) return {};
    const std::string_view janela = pai.substr(posicao, corte - posicao);
    std::size_t abertura = npos;
    // The character after the name keeps a search for infPag from stopping at a longer name such
    // as infPagamento. The plain form is tried over the whole window before the forms with
    // attributes or a colon.
    for (const char seguinte : {'>', ' ', ':'}) {
        abertura = busca.Buscar(janela, TAgulha("<", inicio, {&seguinte, 1}));
        if (abertura != npos) break;
    }
    if (abertura == npos) return {};

    const std::string_view resultado = ApararVista(janela.substr(abertura));
    if (c.tagInicio != inicio || c.tagFim != fim) {
        c.tagInicio = inicio;
        c.tagFim = fim;
    }
    c.geracaoPai = FGeracoes[n - 1];
    // The position is stored just past the closing tag, where the next item of this list will be
    // sought.
    c.item = item;
    c.posicao = corte;
    DefinirNivel(nivel, resultado);
    FGrupo = Nivel(nivel);
    return FGrupo;
}

std::string_view TLeitor::ConteudoCampo(std::string_view tag, std::string_view tagParada) const {
    const std::string_view g = FGrupo;
    const TBusca busca = Busca(g);
    const TAgulha abertura("<", tag, ">");
    std::size_t s;
    std::size_t e;
    if (!tagParada.empty()) {
        s = busca.BuscarSemCaixa(g, abertura);
        e = busca.BuscarSemCaixa(g, TAgulha("<", tagParada, ">"));
        // Without the stop element there is no restriction; when it comes before the field, the
        // comparison below returns empty.
        if (e == npos) e = s;
    } else {
        // Uma passada acha o primeiro de "<TAG>" e "</TAG>".
        s = e = npos;
        for (auto [pos, fecha] = busca.PrimeiraTag(g, tag, 0); pos != npos;
             std::tie(pos, fecha) = busca.PrimeiraTag(g, tag, pos + 1)) {
            if (fecha) {
                e = pos;
                // Fechamento antes da abertura: a abertura só importa se existir depois.
                if (s == npos) s = busca.BuscarSemCaixa(g, abertura, pos);
                break;
            }
            if (s == npos) s = pos;
        }
    }
    // With no stop element, this rejects a closing tag that precedes the opening, and also an
    // opening with no closing.
    if (Ordem(e) < Ordem(s)) return {};
    std::size_t inicio;
    if (s != npos) {
        inicio = s + tag.size() + 2;
    } else {
        // Abertura com atributos: o conteúdo começa no último ">" antes de E.
        if (e == npos || e == 0) return {};
        const auto gt = g.rfind('>', e - 1);
        if (gt == npos) return {};
        inicio = gt + 1;
    }
    // The closing tag already found is reused; with a stop element, e marks that element instead,
    // so the closing tag has to be searched for.
    const std::size_t fim =
        (tagParada.empty() && e != npos && e >= inicio) ? e : busca.BuscarSemCaixa(g, TAgulha("</", tag, ">"), inicio);
    if (fim == npos) return {};
    return ApararVista(g.substr(inicio, fim - inicio));
}

TValorCampo TLeitor::rCampo(TkmrTipoCampo tipo, std::string_view tag, std::string_view tagParada) {
    const std::string_view nome = ApararVista(tag);
    const std::string_view conteudo = ConteudoCampo(nome, ApararVista(tagParada));
    switch (tipo) {
        case tcStr:
            return DecodificarTextoXML(conteudo);
        case tcEsp:
            return std::string(conteudo);
        case tcInt:
        case tcInt64:
            return LerInteiro(conteudo);
        // These types cannot be read: they throw even when the tag is missing.
        case tcBoolStr:
        case tcStrOrig:
        case tcNumStr:
        case tcDe1:
            throw ELumoDFeException("Tag <" + MaiusculasAscii(nome) + "> com conteúdo inválido. " +
                                    std::string(conteudo));
        default:
            break;
    }
    const int casas = CasasDecimais(tipo);
    // A negative number of places marks the types that are not decimals, which at this point are
    // handled as dates and times.
    if (casas < 0) return LerDataHora(tipo, conteudo);
    return FloatIsIntString ? LerDecimalImplicito(conteudo, casas) : LerDecimal(conteudo);
}

std::string TLeitor::rTexto(std::string_view tag, std::string_view tagParada) {
    return std::get<std::string>(rCampo(tcStr, tag, tagParada));
}

long long TLeitor::rInteiro(std::string_view tag, std::string_view tagParada) {
    return std::get<long long>(rCampo(tcInt, tag, tagParada));
}

// tipo must be a decimal type; with another one, std::get throws because the variant holds a
// different alternative.
double TLeitor::rDecimal(TkmrTipoCampo tipo, std::string_view tag, std::string_view tagParada) {
    return std::get<double>(rCampo(tipo, tag, tagParada));
}

TDataHora TLeitor::rData(TkmrTipoCampo tipo, std::string_view tag, std::string_view tagParada) {
    return std::get<TDataHora>(rCampo(tipo, tag, tagParada));
}

std::string TLeitor::rCampoCNPJCPF(std::string_view tagParada) {
    std::string valor = rTexto("CNPJ", tagParada);
    return Aparar(valor).empty() ? rTexto("CPF", tagParada) : valor;
}

std::string TLeitor::rAtributo(std::string_view atributo, std::string_view tag) {
    const std::string_view nome = ApararVista(atributo);
    const std::string_view marca = ApararVista(tag);
    if (nome.empty()) return {};
    const std::string_view g = FGrupo;
    const TBusca busca;
    const auto procurar = [&](std::size_t de) -> std::pair<std::size_t, std::size_t> {
        // The name may be passed with its equals sign, in which case it is searched for as it
        // stands.
        if (nome.back() == '=') return {busca.Buscar(g, nome, de), nome.size()};
        // "nome=" onde houver; senão "nome ".
        return {busca.BuscarComSufixo(g, nome, de, '=', ' ').first, nome.size() + 1};
    };
    auto [pos, tamanho] = procurar(0);
    if (!marca.empty()) {
        const auto posTag = g.find(marca);
        // The search is repeated from the tag only when the first hit lies before it or there was
        // none. If the tag is not found, the first hit stands.
        if (posTag != npos && (pos == npos || pos < posTag)) std::tie(pos, tamanho) = procurar(posTag);
    }
    if (pos == npos) return {};
    const std::string_view resto = ApararVista(g.substr(pos + tamanho));
    const auto aspa = resto.find_first_of("\"'");
    if (aspa == npos) return {};
    // The value ends at the same kind of quote that opened it, so the other kind may appear
    // inside. Without a closing quote it runs to the end of the group.
    const auto fecha = resto.find(resto[aspa], aspa + 1);
    const std::string_view valor = resto.substr(aspa + 1, fecha == npos ? npos : fecha - aspa - 1);
    return DecodificarTextoXML(ApararVista(valor));
}

}  // namespace lumo
