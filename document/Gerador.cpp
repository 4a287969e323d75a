/*
 * Builds an XML document as text, one group or field at a time, and collects alerts about values
 * that break their limits. A field's value is first turned into text according to its type, then
 * measured, then escaped and appended between its tags. Groups keep two pieces of state that later
 * calls rely on: the indentation level and the path of open groups, which alerts can quote. Limits
 * do not stop the writing: a field that raises an alert still goes into the document, so callers
 * should look at the alert list afterwards. In validate-only mode the same calls give the alerts
 * without any text.
 */
#include "document/Gerador.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/Documentos.h"
#include "core/Texto.h"

namespace lumo {

namespace {

using enum TkmrTipoCampo;

std::string TextoDoValor(const TValorCampo& valor);

// std::visit needs a call for each alternative of the variant, so a new kind of value needs an
// operator here. The result serves both as text for string fields and as the value quoted in
// alerts.
struct ConversorTexto {
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(long long n) const { return std::to_string(n); }
    std::string operator()(double d) const {
        char buf[64];
        // Without a precision, to_chars gives the shortest text that reads back as the same
        // double, independent of locale: 0.1 gives "0.1". Such a text is far shorter than the
        // buffer, so the error code is not consulted.
        const auto r = std::to_chars(buf, buf + sizeof buf, d);
        return std::string(buf, r.ptr);
    }
    std::string operator()(const TDataHora& dh) const {
        const auto p = dh.Decodificar();
        char buf[64];
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", p.dia, p.mes, p.ano, p.hora, p.minuto,
                      p.segundo);
        return buf;
    }
    std::string operator()(bool b) const { return b ? "True" : "False"; }
};

std::string TextoDoValor(const TValorCampo& valor) {
    return std::visit(ConversorTexto{}, valor);
}

// Never fails: whatever cannot be read as an integer gives 0. A double is rounded half away from
// zero, so 2.5 gives 3. Text must be a number from end to end once trimmed: " 12 " gives 12, but
// "12a" gives 0, as does a date.
long long InteiroDoValor(const TValorCampo& valor) {
    if (const auto* n = std::get_if<long long>(&valor)) return *n;
    if (const auto* d = std::get_if<double>(&valor)) return std::llround(*d);
    if (const auto* b = std::get_if<bool>(&valor)) return *b ? 1 : 0;
    if (const auto* s = std::get_if<std::string>(&valor)) {
        const std::string t = Aparar(*s);
        long long n = 0;
        const auto r = std::from_chars(t.data(), t.data() + t.size(), n);
        if (r.ec == std::errc() && r.ptr == t.data() + t.size()) return n;
    }
    return 0;
}

// Text must use a point: "1,5" stops at the comma and gives 0. Booleans and dates also give 0, and
// FormatarCampo then treats an optional field as empty.
double NumeroDoValor(const TValorCampo& valor) {
    if (const auto* d = std::get_if<double>(&valor)) return *d;
    if (const auto* n = std::get_if<long long>(&valor)) return static_cast<double>(*n);
    if (const auto* s = std::get_if<std::string>(&valor)) {
        const std::string t = Aparar(*s);
        double d = 0;
        const auto r = std::from_chars(t.data(), t.data() + t.size(), d);
        if (r.ec == std::errc() && r.ptr == t.data() + t.size()) return d;
    }
    return 0;
}

// Text is not parsed as a date; only a value that already holds a TDataHora keeps its content.
TDataHora DataDoValor(const TValorCampo& valor) {
    const auto* dh = std::get_if<TDataHora>(&valor);
    return dh ? *dh : TDataHora();
}

std::string FormatarDataCampo(TkmrTipoCampo tipo, const TDataHora& dh) {
    const auto p = dh.Decodificar();
    char buf[64];
    switch (tipo) {
        case tcDat:
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.ano, p.mes, p.dia);
            break;
        case tcDatCFe:
            std::snprintf(buf, sizeof buf, "%04d%02d%02d", p.ano, p.mes, p.dia);
            break;
        case tcDatHor:
            return dh.TextoXML();
        case tcDatHorCFe:
            std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", p.ano, p.mes, p.dia, p.hora, p.minuto,
                          p.segundo);
            break;
        case tcHor:
            std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", p.hora, p.minuto, p.segundo);
            break;
        case tcHorCFe:
            std::snprintf(buf, sizeof buf, "%02d%02d%02d", p.hora, p.minuto, p.segundo);
            break;
        default:  // tcDatVcto, tcDatBol
            std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", p.dia, p.mes, p.ano);
            break;
    }
    return buf;
}

// The search resumes after the inserted text, so a replacement that contains the searched text
// does not loop. The searched text must not be empty, since an empty one is found at every
// position and the loop would not end.
std::string Substituir(std::string texto, std::string_view de, std::string_view para) {
    for (std::size_t pos = texto.find(de); pos != std::string::npos; pos = texto.find(de, pos + para.size()))
        texto.replace(pos, de.size(), para);
    return texto;
}

// Texto do campo pelo tipo e se ele conta como vazio; pode mudar os limites de tamanho.
// `texto` aponta para `dono` ou, quando o valor já é texto, para o próprio valor.
struct CampoFormatado {
    std::string dono;
    std::string_view texto;
    bool vazio = false;

    CampoFormatado() = default;
    // A copied view would still point into the source's dono and dangle once that object is gone,
    // so copying is forbidden and FormatarCampo fills the caller's object instead.
    CampoFormatado(const CampoFormatado&) = delete;
    CampoFormatado& operator=(const CampoFormatado&) = delete;

    // The argument is taken by value, so it may be computed from the current texto, as the padding
    // calls do: the new string is complete before dono is replaced.
    void Definir(std::string novo) {
        dono = std::move(novo);
        texto = dono;
    }
};

}  // namespace

std::string FormatarDecimal(double valor, int casas, char separador) {
    // Arredonda sobre a representação decimal mais curta do double, como o usuário
    // digitou o número: 1.005 com 2 casas dá 1.01, não 1.00.
    if (!std::isfinite(valor)) valor = 0;
    // Fixed notation has no exponent, so very large or very small doubles need over 300
    // characters; 400 holds the longest.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(valor), std::chars_format::fixed);
    std::string digitos(buf, r.ptr);
    const auto ponto = digitos.find('.');
    std::string inteira = digitos.substr(0, ponto);
    std::string fracao = ponto == std::string::npos ? "" : digitos.substr(ponto + 1);
    // Must be read before resize cuts the digit off. Only the first dropped digit decides, and as
    // the sign was set aside, halves round away from zero. For 1.005 with 2 places the fraction is
    // "005", so the kept "00" is rounded up.
    const bool sobe = fracao.size() > static_cast<std::size_t>(casas) && fracao[casas] >= '5';
    fracao.resize(casas, '0');
    std::string numero = inteira + fracao;
    if (sobe) {
        // Adds one to the last digit of the whole and fraction joined together, turning trailing
        // nines into zeros. With 2 places, 9.995 becomes "999", then "000", and with no digit left
        // to raise a "1" goes in front: "1000", split again into 10.00.
        int i = static_cast<int>(numero.size()) - 1;
        for (; i >= 0 && numero[i] == '9'; --i) numero[i] = '0';
        if (i < 0)
            numero.insert(0, "1");
        else
            ++numero[i];
    }
    inteira = numero.substr(0, numero.size() - casas);
    fracao = numero.substr(numero.size() - casas);
    // A negative number that rounds to zero loses its sign: -0.004 with 2 places gives "0.00", not
    // "-0.00".
    const bool zero = numero.find_first_not_of('0') == std::string::npos;
    std::string saida = (valor < 0 && !zero) ? "-" : "";
    saida += inteira;
    if (casas > 0) {
        saida += separador;
        saida += fracao;
    }
    return saida;
}

namespace {

// Texto do campo pelo seu tipo. Nos decimais o separador conta no tamanho, por isso
// os limites podem crescer.
void DefinirAparado(CampoFormatado& campo, const TValorCampo& valor) {
    // Text values are viewed in place without a copy, so the value must outlive campo; in wCampo
    // it does, as the caller's argument lasts through the call.
    if (const auto* s = std::get_if<std::string>(&valor))
        campo.texto = ApararVista(*s);
    else
        campo.Definir(Aparar(TextoDoValor(valor)));
    campo.vazio = campo.texto.empty();
}

// Fills campo with the final text and the empty mark that wCampo uses to choose alerts and decide
// whether to write. For numeric types a zero is empty only in an optional field; a mandatory zero
// is a real value and is written.
void FormatarCampo(TkmrTipoCampo tipo, const TValorCampo& valor, bool obrigatorio, const TGeradorOpcoes& opcoes,
                   int& minimo, int& maximo, CampoFormatado& campo) {
    const auto preencher = [&](std::string_view texto) {
        // minimo is captured by reference, so padding sees the limit after the separator has been
        // added. The max with 0 keeps a negative minimum from turning into a huge unsigned length.
        return PreencherEsquerda(texto, static_cast<std::size_t>(std::max(minimo, 0)));
    };
    // A negative result means that the type is not a decimal one, and the switch below handles it.
    const int casas = CasasDecimais(tipo);
    if (casas >= 0) {
        if (!opcoes.SuprimirDecimais) ++minimo, ++maximo;
        const double numero = NumeroDoValor(valor);
        // With SuprimirDecimais a whole number drops its fraction, so 10 gives "10", while 10.5 in
        // a two-place type still gives "10.50".
        if (opcoes.SuprimirDecimais && numero == std::trunc(numero))
            campo.Definir(FormatarDecimal(numero, 0));
        else
            campo.Definir(FormatarDecimal(numero, casas, opcoes.DecimalChar));
        campo.vazio = numero == 0 && !obrigatorio;
        campo.Definir(preencher(campo.texto));
    } else {
        switch (tipo) {
            case tcInt:
            case tcInt64:
                campo.Definir(std::to_string(InteiroDoValor(valor)));
                // Tested before padding, because a zero padded to the minimum length would no
                // longer equal "0".
                campo.vazio = campo.texto == "0" && !obrigatorio;
                campo.Definir(preencher(campo.texto));
                break;
            case tcNumStr:
                DefinirAparado(campo, valor);
                // The empty mark was set before padding and stays, so an empty text filled up to
                // the minimum still counts as having no value.
                campo.Definir(preencher(campo.texto));
                break;
            case tcDat:
            case tcDatCFe:
            case tcDatVcto:
            case tcDatBol:
            case tcDatHor:
            case tcDatHorCFe: {
                const TDataHora dh = DataDoValor(valor);
                campo.vazio = dh.DataVazia();
                if (!campo.vazio) campo.Definir(FormatarDataCampo(tipo, dh));
                break;
            }
            case tcHor:
            case tcHorCFe: {
                const TDataHora dh = DataDoValor(valor);
                const auto p = dh.Decodificar();
                // Midnight counts as no value for the time-only types, so an optional field
                // holding 00:00:00 is left out.
                campo.vazio = p.hora == 0 && p.minuto == 0 && p.segundo == 0;
                if (!campo.vazio) campo.Definir(FormatarDataCampo(tipo, dh));
                break;
            }
            case tcEsp:
                DefinirAparado(campo, valor);
                break;
            case tcBoolStr:
                // The empty mark stays false, so "false" is written even in an optional field. A
                // value of another type also gives "false".
                campo.Definir(std::holds_alternative<bool>(valor) && std::get<bool>(valor) ? "true" : "false");
                break;
            case tcStrOrig:
                // Unlike the default case, spaces at either end are kept at this point and count
                // towards the length.
                campo.Definir(TextoDoValor(valor));
                campo.vazio = campo.texto.empty();
                break;
            default:  // tcStr
                DefinirAparado(campo, valor);
                break;
        }
    }
    // Drops any text already produced for an optional empty field, such as a padded zero, so that
    // it is not measured against the limits.
    if (campo.vazio && !obrigatorio) campo.texto = {};
}

}  // namespace

namespace {

// Texto que a limpeza devolveria igual: ASCII imprimível, sem caractere a escapar,
// sem aparas e, quando se retiram espaços, sem espaços seguidos.
constexpr auto kSeguros = [] {
    // Only printable ASCII without the five escaped characters is marked. Space is left out too,
    // since JaLimpo judges it by its position; tabs, line breaks and bytes above 126 send the text
    // through the full cleaning.
    std::array<bool, 256> t{};
    for (int c = 33; c <= 126; ++c) t[c] = true;
    for (const unsigned char c : {'&', '<', '>', '"', '\''}) t[c] = false;
    return t;
}();

bool JaLimpo(std::string_view texto, const TGeradorOpcoes& opcoes) {
    if (texto.empty() || texto.front() == ' ' || texto.back() == ' ') return false;
    bool espacoAntes = false;
    for (const char c : texto) {
        const bool espaco = c == ' ';
        // The cast is needed where char is signed: a byte above 127 would otherwise give a
        // negative index.
        if (!espaco && !kSeguros[static_cast<unsigned char>(c)]) return false;
        if (espaco && espacoAntes && opcoes.RetirarEspacos) return false;
        espacoAntes = espaco;
    }
    return true;
}

}  // namespace

std::string ParseTextoXML(std::string_view texto, const TGeradorOpcoes& opcoes) {
    if (JaLimpo(texto, opcoes)) return std::string(texto);
    // Windows-1252 uses one byte per character, which lets the steps below work byte by byte. The
    // order matters: characters are replaced first, then escaped, then spaces and line breaks are
    // reduced, and the trimmed text returns to UTF-8.
    std::string bytes = Utf8ParaWin1252(texto);
    if (opcoes.RetirarAcentos) {
        for (char& c : bytes) {
            c = SemAcentoWin1252(c);
            const auto t = static_cast<unsigned char>(c);
            // Besides printable ASCII, only 8, 10 and 13 survive. The rest become spaces before
            // the space reduction, so it can merge them too.
            if (!(t == 8 || t == 10 || t == 13 || (t >= 32 && t <= 126))) c = ' ';
        }
    }
    std::string escapado;
    escapado.reserve(bytes.size() + 16);
    // Input must be raw text: an existing "&amp;" comes out as "&amp;amp;". Going through the text
    // once keeps the ampersands added here from being escaped again.
    for (const char c : bytes) {
        switch (c) {
            case '&':
                escapado += "&amp;";
                break;
            case '<':
                escapado += "&lt;";
                break;
            case '>':
                escapado += "&gt;";
                break;
            case '"':
                escapado += "&quot;";
                break;
            case '\'':
                escapado += "&#39;";
                break;
            default:
                escapado += c;
        }
    }
    if (opcoes.RetirarEspacos) {
        std::string unico;
        unico.reserve(escapado.size());
        for (const char c : escapado)
            if (!(c == ' ' && !unico.empty() && unico.back() == ' ')) unico += c;
        escapado = std::move(unico);
    }
    if (!Aparar(escapado).empty()) {
        // The pair must go first; replacing a lone "\r" first would turn each "\r\n" into two line
        // breaks.
        escapado = Substituir(Substituir(std::move(escapado), "\r\n", "\n"), "\r", "\n");
        // Runs after escaping, so QuebraLinha goes into the document exactly as configured, markup
        // included.
        if (opcoes.QuebraLinha != "\n") escapado = Substituir(std::move(escapado), "\n", opcoes.QuebraLinha);
    }
    return Win1252ParaUtf8(Aparar(escapado));
}

// Gives the same result as appending ParseTextoXML, but clean text goes straight into the
// destination without a temporary string.
void AnexarTextoXML(std::string& destino, std::string_view texto, const TGeradorOpcoes& opcoes) {
    if (JaLimpo(texto, opcoes))
        destino.append(texto);
    else
        destino += ParseTextoXML(texto, opcoes);
}

// Um documento novo começa sem caminho: o grupo aberto com atributos de um documento
// anterior não passa para os alertas deste.
void TGerador::Limpar() {
    // Opcoes is untouched, including the indentation level, which wGrupo brings back as groups are
    // closed.
    ArquivoFormatoXML.clear();
    ListaDeAlertas.clear();
    TagNivel.clear();
}

// Tells whether the tag begins with one of the items separated by '|'. It compares prefixes, not
// whole names: with "abc|de", the tag "dest" matches.
bool TGerador::ComecaPorItem(std::string_view tag, std::string_view lista) const {
    std::size_t inicio = 0;
    while (inicio < lista.size()) {
        std::size_t fim = lista.find('|', inicio);
        if (fim == std::string_view::npos) fim = lista.size();
        const std::string_view item = lista.substr(inicio, fim - inicio);
        // An empty item, as in "abc||de", would be a prefix of every tag, so it is skipped.
        if (!item.empty() && tag.substr(0, item.size()) == item) return true;
        inicio = fim + 1;
    }
    return false;
}

void TGerador::IniciarLinha() {
    // The test for a positive level also keeps a negative one from becoming a huge count in the
    // cast.
    if (Opcoes.IdentarXML && Opcoes.NivelIdentacao > 0)
        ArquivoFormatoXML.append(static_cast<std::size_t>(Opcoes.NivelIdentacao * Opcoes.TamanhoIdentacao), ' ');
}

void TGerador::TerminarLinha() {
    if (Opcoes.IdentarXML) ArquivoFormatoXML += "\r\n";
}

// Keeps the path of open groups, such as "<a><b>", for the %TAGNIVEL% marker in alerts. Opening
// appends the tag with its attributes; closing removes it by name.
void TGerador::AtualizarTagNivel(std::string_view tag) {
    if (tag.empty() || tag.front() != '/') {
        TagNivel += '<';
        TagNivel += tag;
        TagNivel += '>';
        return;
    }
    const std::string_view nome = tag.substr(1);
    // A group opened with attributes is stored as "<det ...>" and would not match its bare closing
    // name. For names starting with "det" the path is therefore cut from the first "<det" onwards,
    // which also drops whatever was opened inside.
    if (nome.substr(0, 3) == "det") {
        const auto pos = TagNivel.find("<det");
        if (pos != std::string::npos) TagNivel.erase(pos);
        return;
    }
    // Primeira ocorrência de "<nome>".
    for (auto pos = TagNivel.find(nome); pos != std::string::npos; pos = TagNivel.find(nome, pos + 1)) {
        const auto fim = pos + nome.size();
        // Requiring both brackets stops a name from matching part of another: closing "inf" in
        // "<infNFe><inf>" passes over the first hit, which is followed by 'N', and removes the
        // second group.
        if (pos > 0 && TagNivel[pos - 1] == '<' && fim < TagNivel.size() && TagNivel[fim] == '>') {
            TagNivel.erase(pos - 1, nome.size() + 2);
            return;
        }
    }
}

// Writes an opening or closing tag, a closing one being marked by a leading '/'. Path and level
// also change in validate-only mode, so alerts raised by later fields still carry the right path.
void TGerador::wGrupo(std::string_view tag, std::string_view /*id*/, bool identar) {
    const bool fechamento = !tag.empty() && tag.front() == '/';
    std::string comPrefixo;
    if (!Prefixo.empty())
        comPrefixo = fechamento ? "/" + Prefixo + std::string(tag.substr(1)) : Prefixo + std::string(tag);
    const std::string_view completa = Prefixo.empty() ? tag : std::string_view(comPrefixo);
    if (!ComecaPorItem(tag, IgnorarTagNivel)) AtualizarTagNivel(completa);
    // A closing tag lowers the level before its line is written and an opening tag raises it
    // afterwards, so both line up and the content sits one step further in.
    if (fechamento && identar) --Opcoes.NivelIdentacao;
    if (ComecaPorItem(tag, IgnorarTagIdentacao)) --Opcoes.NivelIdentacao;
    if (!Opcoes.SomenteValidar) {
        IniciarLinha();
        ArquivoFormatoXML += '<';
        ArquivoFormatoXML += completa;
        ArquivoFormatoXML += '>';
        TerminarLinha();
    }
    // Grupo auto-fechado também sobe o nível, como a lista IgnorarTagIdentacao espera.
    if (!fechamento && identar) ++Opcoes.NivelIdentacao;
}

// Formats, checks and writes one field. An ocorrencias of 1 makes it mandatory, a negative value
// skips it without any check, and any other value makes it optional. The limits are copies, so the
// growth FormatarCampo applies to them ends with this call.
void TGerador::wCampo(TkmrTipoCampo tipo, std::string_view id, std::string_view tag, int minimo, int maximo,
                      int ocorrencias, const TValorCampo& valor, std::string_view descricao, bool parseTextoXML,
                      std::string_view atributo) {
    if (ocorrencias < 0) return;
    const std::string_view idCampo = ApararVista(id);
    const std::string comPrefixo = Prefixo.empty() ? std::string() : Prefixo + Aparar(tag);
    const std::string_view nome = Prefixo.empty() ? ApararVista(tag) : std::string_view(comPrefixo);
    const std::string_view atributos = ApararVista(atributo);
    const bool obrigatorio = ocorrencias == 1;

    CampoFormatado campo;
    FormatarCampo(tipo, valor, obrigatorio, Opcoes, minimo, maximo, campo);
    if (tipo == tcEsp && !SaoDigitos(campo.texto)) wAlerta(idCampo, nome, descricao, kMsgConteudoInvalido);

    std::string mensagem;
    // Measured before escaping, so an ampersand is not counted as the five characters of "&amp;".
    const auto tamanho = static_cast<int>(TamanhoTexto(campo.texto));
    // At most one of these three messages is raised. A mandatory field without a value passes
    // silently when minimo is 0, and an empty field is never reported as too short.
    if (obrigatorio && campo.vazio && minimo > 0)
        mensagem = kMsgNenhumValor;
    else if (tamanho > maximo)
        mensagem = kMsgMaiorQueMaximo;
    else if (!campo.vazio && tamanho < minimo)
        mensagem = kMsgMenorQueMinimo;
    // Quotes the value as received, not the formatted text, so that the source of the problem can
    // be recognised.
    if (!mensagem.empty() && mensagem != kMsgNenhumValor && !campo.vazio) mensagem += " [" + TextoDoValor(valor) + "]";
    if (!mensagem.empty()) wAlerta(idCampo, nome, descricao, mensagem);

    // Alerts are already recorded by now. A mandatory field without a value does go on, and is
    // written as an empty element.
    if (Opcoes.SomenteValidar || (campo.vazio && !obrigatorio)) return;
    std::string& saida = ArquivoFormatoXML;
    IniciarLinha();
    saida += '<';
    saida += nome;
    if (!atributos.empty()) {
        saida += ' ';
        saida += atributos;
    }
    if (campo.vazio && Opcoes.TagVaziaNoFormatoResumido) {
        saida += "/>";
    } else {
        saida += '>';
        // With parseTextoXML false the text goes in unescaped, so the caller must supply content
        // that is already valid XML.
        if (parseTextoXML)
            AnexarTextoXML(saida, campo.texto, Opcoes);
        else
            saida += campo.texto;
        saida += "</";
        saida += nome;
        saida += '>';
    }
    TerminarLinha();
}

// Chooses between the CPF and CNPJ elements by the content alone. Up to 11 digits make a CPF; a
// longer value, one with letters or an empty one goes under CNPJ. The size limits only guard the
// maximum, as the number itself is checked separately.
void TGerador::wCampoCNPJCPF(std::string_view id1, std::string_view id2, std::string_view CNPJCPF, bool obrigatorio,
                             bool preencheZeros) {
    // CPF são só dígitos (até 11); o CNPJ pode ter letras (alfanumérico) e vai como está.
    std::string valor = SemMascara(Aparar(CNPJCPF));
    const int ocorrencia = obrigatorio ? 1 : 0;
    if (!valor.empty() && SaoDigitos(valor) && valor.size() <= 11) {
        if (preencheZeros) valor = PreencherEsquerda(valor, 11);
        wCampo(tcStr, id2, "CPF", 0, 11, ocorrencia, valor);
        if (!ValidarCPF(valor)) wAlerta(id2, "CPF", "CPF", kMsgConteudoInvalido);
    } else {
        // An optional empty value must stay empty: padding would give it 14 characters and the
        // element would be written. A mandatory empty one is padded.
        if (preencheZeros && (obrigatorio || !valor.empty())) valor = PreencherEsquerda(valor, 14);
        wCampo(tcStr, id1, "CNPJ", 0, 14, ocorrencia, valor);
        if (!valor.empty() && !ValidarCNPJ(valor)) wAlerta(id1, "CNPJ", "CNPJ", kMsgConteudoInvalido);
    }
    const std::size_t n = valor.size();
    // Added to any CPF or CNPJ alert above, so 9 digits without padding raise this one, with both
    // ids joined by a hyphen.
    if (n != 0 && n != 11 && n != 14)
        wAlerta(std::string(id1) + "-" + std::string(id2), "CNPJ-CPF", "CNPJ/CPF", kMsgConteudoInvalido);
}

void TGerador::wCampoCNPJ(std::string_view id, std::string_view CNPJ, int cPais, bool obrigatorio) {
    if (cPais != 1058) {
        // Any other country code gets an empty CNPJ element with no alert, even when obrigatorio
        // is false: the field is passed as mandatory with a minimum of 0, and the number received
        // is ignored.
        wCampo(tcStr, id, "CNPJ", 0, 0, 1, std::string());
        return;
    }
    const std::string valor = SemMascara(Aparar(CNPJ));
    wCampo(tcStr, id, "CNPJ", 14, 14, obrigatorio ? 1 : 0, valor, "CNPJ(MF)");
    if (!ValidarCNPJ(valor)) wAlerta(id, "CNPJ", "CNPJ(MF)", kMsgConteudoInvalido);
}

// Fills the FormatoAlerta template and stores the line. With the template "%ID%: %MSG%", the id
// "X1" and the message "abc", the stored line is "X1: abc".
void TGerador::wAlerta(std::string_view id, std::string_view tag, std::string_view descricao, std::string_view alerta) {
    if (Aparar(alerta).empty()) return;
    // Needs a name of its own, because campos holds only views and the trimmed text must live
    // until the loop ends.
    const std::string desc = Aparar(descricao);
    const std::pair<std::string_view, std::string_view> campos[] = {
        {"%TAGNIVEL%", TagNivel}, {"%TAG%", tag}, {"%ID%", id}, {"%MSG%", alerta}, {"%DESCRICAO%", desc}};
    // Uma passada só: o texto posto no lugar de um marcador não é lido de novo.
    const std::string_view modelo = Opcoes.FormatoAlerta;
    std::string linha;
    for (std::size_t i = 0; i < modelo.size();) {
        bool trocou = false;
        for (const auto& [marcador, texto] : campos) {
            // The order of the markers does not matter, since none is a prefix of another: "%TAG%"
            // and "%TAGNIVEL%" differ at the fifth character. An unknown marker is copied one
            // character at a time and stays visible in the alert.
            if (modelo.substr(i, marcador.size()) == marcador) {
                linha += texto;
                i += marcador.size();
                trocou = true;
                break;
            }
        }
        if (!trocou) linha += modelo[i++];
    }
    ListaDeAlertas.push_back(std::move(linha));
}

// Appends ready-made XML as it stands, without escaping, indentation or limits. Groups inside it
// do not enter TagNivel, so the text should close whatever it opens.
void TGerador::wTexto(std::string_view texto) {
    if (!Opcoes.SomenteValidar) ArquivoFormatoXML += texto;
}

}  // namespace lumo
