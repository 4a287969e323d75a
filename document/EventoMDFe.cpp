#include "document/EventoMDFe.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "core/Documentos.h"
#include "core/Ini.h"
#include "core/Texto.h"
#include "document/ChaveAcesso.h"
#include "document/GruposDFe.h"
#include "document/Municipios.h"
#include "document/PedidosMDFe.h"
#include "document/RetEventoMDFe.h"
#include "document/detalhe/InfPag.h"

namespace lumo {

namespace {

using enum TkmrTipoCampo;
using enum TkmrTpEvento;

constexpr const char* kDescProtocolo = "Número do Protocolo";

}  // namespace

bool TEventoMDFe::GerarXML() {
    Gerador.Limpar();
    if (Evento.Count() == 0) {
        Gerador.wAlerta("", "infEvento", "", "Nenhum evento informado");
        return false;
    }
    auto& item = Evento.Items(0);
    TInfEvento& e = item.InfEvento;
    Gerador.wGrupo("eventoMDFe " + DeclaracaoNameSpaceMDFe() + " versao=\"" + Versao + "\"");
    char sequencia[16];
    std::snprintf(sequencia, sizeof sequencia, e.nSeqEvento <= 98 ? "%.2d" : "%.3d", e.nSeqEvento);
    e.Id = "ID" + e.TipoEvento() + LimparChave(e.chMDFe) + sequencia;
    Gerador.wGrupo("infEvento Id=\"" + e.Id + "\"");
    if (e.Id.size() < 54) Gerador.wAlerta("EP04", "ID", "", "ID de Evento inválido");
    Gerador.wCampo(tcInt, "EP05", "cOrgao", 1, 2, 1, e.OrgaoDoEvento());
    Gerador.wCampo(tcStr, "EP06", "tpAmb", 1, 1, 1, ParaCodigo(e.tpAmb), "Identificação do Ambiente");
    GerarAutor(e);
    Gerador.wCampo(tcStr, "EP08", "chMDFe", 44, 44, 1, e.chMDFe, "Chave do DFe");
    if (!ChaveAcessoValida(e.chMDFe)) Gerador.wAlerta("EP08", "chMDFe", "", "Chave de MDFe inválida");
    Gerador.wCampo(
        tcStr, "EP09", "dhEvento", 1, 25, 1,
        Versao == "3.00" ? DataHoraComFuso(e.OrgaoDoEvento(), e.dhEvento, FusoHorario) : e.dhEvento.TextoXML());
    Gerador.wCampo(tcInt, "EP10", "tpEvento", 6, 6, 1, std::string(e.TipoEvento()));
    Gerador.wCampo(tcInt, "EP11", "nSeqEvento", 1, 3, 1, e.nSeqEvento);
    Gerador.wGrupo("detEvento versaoEvento=\"" + Versao + "\"");
    GerarDetalhe(e);
    Gerador.wGrupo("/detEvento");
    if (Versao == "3.00") {
        GerarInfSolicNFF(Gerador, e.infSolicNFF);
        GerarInfPAA(Gerador, e.infPAA);
    }
    Gerador.wGrupo("/infEvento");
    if (!item.signature.URI.empty()) {
        item.signature.Gerador.Opcoes.IdentarXML = Gerador.Opcoes.IdentarXML;
        item.signature.GerarXML();
        Gerador.wTexto(item.signature.Gerador.ArquivoFormatoXML);
    }
    Gerador.wGrupo("/eventoMDFe");
    return Gerador.ListaDeAlertas.empty();
}

void TEventoMDFe::GerarAutor(const TInfEvento& e) {
    std::string autor = SemMascara(Aparar(e.CNPJCPF));
    // Emitente pessoa física (séries 910 a 969) informado com 14 dígitos: vale o CPF.
    const int serie = ExtrairSerieChaveAcesso(e.chMDFe);
    if (autor.size() == 14 && serie >= 910 && serie <= 969) autor = autor.substr(3);
    if (autor.size() == 11) {
        Gerador.wCampo(tcStr, "EP07", "CPF", 11, 11, 1, autor, "CPF");
        if (!ValidarCPF(autor)) Gerador.wAlerta("HP11", "CPF", "CPF", kMsgConteudoInvalido);
    } else if (autor.size() == 14) {
        Gerador.wCampo(tcStr, "EP07", "CNPJ", 14, 14, 1, autor, "CNPJ(MF)");
        if (!ValidarCNPJ(autor)) Gerador.wAlerta("HP10", "CNPJ", "CNPJ(MF)", kMsgConteudoInvalido);
    }
}

void TEventoMDFe::GerarDetalhe(const TInfEvento& e) {
    auto& g = Gerador;
    const auto& d = e.detEvento;
    const std::string desc = e.DescEvento();
    const auto descricao = [&](const char* id, int maximo) {
        g.wCampo(tcStr, id, "descEvento", 5, maximo, 1, desc, "Descrição do Evento");
    };
    switch (e.tpEvento) {
        case teCancelamento:
            g.wGrupo("evCancMDFe");
            descricao("EP02", 12);
            g.wCampo(tcStr, "EP03", "nProt", 15, 15, 1, d.nProt, kDescProtocolo);
            g.wCampo(tcStr, "EP04", "xJust", 15, 255, 1, d.xJust, "Justificativa");
            g.wGrupo("/evCancMDFe");
            break;
        case teEncerramento:
            g.wGrupo("evEncMDFe");
            descricao("EP02", 12);
            g.wCampo(tcStr, "EP03", "nProt", 15, 15, 1, d.nProt, kDescProtocolo);
            g.wCampo(tcDat, "EP04", "dtEnc", 10, 10, 1, d.dtEnc, "Data do Encerramento");
            g.wCampo(tcInt, "EP05", "cUF", 2, 2, 1, d.cUF, "UF do Encerramento");
            g.wCampo(tcInt, "EP06", "cMun", 7, 7, 1, d.cMun, "Município do Encerramento");
            if (d.indEncPorTerceiro == TIndicador::tiSim) g.wCampo(tcStr, "EP07", "indEncPorTerceiro", 1, 1, 1, "1");
            g.wGrupo("/evEncMDFe");
            break;
        case teInclusaoCondutor:
            g.wGrupo("evIncCondutorMDFe");
            descricao("EP02", 17);
            g.wGrupo("condutor");
            g.wCampo(tcStr, "EP04", "xNome", 1, 60, 1, d.xNome, "Nome do Condutor");
            g.wCampo(tcStr, "EP05", "CPF", 11, 11, 1, d.CPF, "CPF do Condutor");
            g.wGrupo("/condutor");
            g.wGrupo("/evIncCondutorMDFe");
            break;
        case teInclusaoDFe:
            g.wGrupo("evIncDFeMDFe");
            descricao("HP02", 13);
            g.wCampo(tcStr, "HP03", "nProt", 15, 15, 1, d.nProt, kDescProtocolo);
            g.wCampo(tcInt, "HP04", "cMunCarrega", 7, 7, 1, d.cMunCarrega, "Município de Carregamento");
            g.wCampo(tcStr, "HP05", "xMunCarrega", 2, 60, 1, d.xMunCarrega, "Nome do Município de Carregamento");
            for (const auto& doc : d.infDoc) {
                g.wGrupo("infDoc");
                g.wCampo(tcInt, "HP07", "cMunDescarga", 7, 7, 1, doc.cMunDescarga, "Município de Descarregamento");
                g.wCampo(tcStr, "HP08", "xMunDescarga", 2, 60, 1, doc.xMunDescarga,
                         "Nome do Município de Descarregamento");
                g.wCampo(tcStr, "HP09", "chNFe", 44, 44, 1, doc.chNFe, "Chave da NF-e");
                g.wGrupo("/infDoc");
            }
            g.wGrupo("/evIncDFeMDFe");
            break;
        case tePagamentoOperacao:
            g.wGrupo("evPagtoOperMDFe");
            descricao("HP02", 24);
            g.wCampo(tcStr, "HP03", "nProt", 15, 15, 1, d.nProt, kDescProtocolo);
            g.wGrupo("infViagens");
            g.wCampo(tcInt, "#", "qtdViagens", 5, 5, 1, d.infViagens.qtdViagens, "Quantidade de Viagens");
            g.wCampo(tcInt, "#", "nroViagem", 5, 5, 1, d.infViagens.nroViagem, "Número da Viagem");
            g.wGrupo("/infViagens");
            for (const auto& pag : d.infPag) GerarInfPag(g, pag, {false, false});
            g.wGrupo("/evPagtoOperMDFe");
            break;
        case teConfirmaServMDFe:
            g.wGrupo("evConfirmaServMDFe");
            // O texto oficial tem 30 caracteres: o limite de 24 alertaria todo evento.
            descricao("HP02", 30);
            g.wCampo(tcStr, "HP03", "nProt", 15, 15, 1, d.nProt, kDescProtocolo);
            g.wGrupo("/evConfirmaServMDFe");
            break;
        case teAlteracaoPagtoServMDFe:
            g.wGrupo("evAlteracaoPagtoServMDFe");
            descricao("HP02", 32);  // texto oficial de 32 caracteres
            g.wCampo(tcStr, "HP03", "nProt", 15, 15, 1, d.nProt, kDescProtocolo);
            if (d.infPag.Count() > 0) GerarInfPag(g, d.infPag.Items(0), {false, false});
            g.wGrupo("/evAlteracaoPagtoServMDFe");
            break;
        default:
            break;
    }
}

void ConferirJustificativa(std::string_view justificativa) {
    // Caracteres, não bytes: "não" tem três.
    const auto caracteres = static_cast<std::size_t>(
        std::count_if(justificativa.begin(), justificativa.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    if (caracteres < 15 || caracteres > 255)
        throw EventoException("A justificativa do cancelamento deve ter de 15 a 255 caracteres; a digitada tem " +
                              std::to_string(caracteres) + ". Escreva o motivo por extenso.");
}

TDetEvento InclusaoDeCondutor(std::string_view nome, std::string_view cpf) {
    TDetEvento d;
    d.CPF = LimparMascara(cpf);
    if (!ValidarCPF(d.CPF)) throw EventoException("CPF do condutor inválido: " + Aparar(cpf));
    d.xNome = Aparar(nome);
    if (d.xNome.size() < 2) throw EventoException("Informe o nome do condutor.");
    return d;
}

namespace {

// O código do IBGE e o nome do município no catálogo; `papel` diz qual município é, na mensagem.
std::pair<int, std::string> MunicipioDoCatalogo(const TTabelaMunicipios& catalogo, std::string_view texto,
                                                const char* papel) {
    const std::string codigo = Aparar(texto);
    const std::string nome =
        codigo.size() == 7 && SaoDigitos(codigo) ? catalogo.PorCodigo(std::stoi(codigo)).nome : std::string();
    if (nome.empty())
        throw EventoException(std::string(papel) + ": \"" + codigo +
                              "\" não é um código de município do IBGE (7 números).");
    return {std::stoi(codigo), nome};
}

}  // namespace

TDetEvento InclusaoDeDFe(std::string_view carregamento, std::string_view descarregamento, std::string_view chaves) {
    const auto catalogo = TTabelaMunicipios::DoCatalogo();
    TDetEvento d;
    std::tie(d.cMunCarrega, d.xMunCarrega) = MunicipioDoCatalogo(catalogo, carregamento, "Município de carregamento");
    const auto [codigoDescarga, nomeDescarga] =
        MunicipioDoCatalogo(catalogo, descarregamento, "Município de descarregamento");
    std::size_t inicio = 0;
    while (inicio <= chaves.size()) {
        const std::size_t fim = std::min(chaves.find(',', inicio), chaves.size());
        const std::string_view parte = chaves.substr(inicio, fim - inicio);
        inicio = fim + 1;
        if (Aparar(parte).empty()) continue;
        const std::string chave = LimparChave(parte);
        if (const std::string motivo = MotivoChaveInvalida(chave, 55); !motivo.empty())
            throw EventoException("Chave de NF-e inválida (" + motivo + "): " + Aparar(parte));
        auto& doc = d.infDoc.New();
        doc.cMunDescarga = codigoDescarga;
        doc.xMunDescarga = nomeDescarga;
        doc.chNFe = chave;
    }
    if (d.infDoc.Count() == 0) throw EventoException("Informe ao menos uma chave de NF-e.");
    return d;
}

std::string TEventoMDFe::ObterNomeArquivo(TkmrTpEvento tipo) const {
    const std::string chave = Evento.Count() > 0 ? Evento.Items(0).InfEvento.chMDFe : std::string();
    switch (tipo) {
        case teCancelamento:
            return chave + "-can-eve.xml";
        case teEncerramento:
            return chave + "-ped-eve.xml";
        case teInclusaoCondutor:
        case teInclusaoDFe:
            return chave + "-inc-eve.xml";
        default:
            throw EventoException("Obter nome do arquivo de Evento não Implementado!");
    }
}

bool TEventoMDFe::LerXML(const std::string& caminho) {
    TLeitor leitor;
    leitor.CarregarArquivo(caminho);
    return LerXMLFromString(leitor.Arquivo());
}

bool TEventoMDFe::LerXMLFromString(const std::string& texto) {
    TRetEventoMDFe leitor;
    leitor.Leitor.SetArquivo(texto);
    const bool ok = leitor.LerXml();
    auto& item = Evento.New();
    item.InfEvento = leitor.InfEvento;
    item.signature.Assign(leitor.signature);
    if (leitor.retEvento.Count() > 0) {
        const auto& r = leitor.retEvento.Items(0).RetInfEvento;
        auto& destino = item.RetInfEvento;
        destino.Id = r.Id;
        destino.tpAmb = r.tpAmb;
        destino.verAplic = r.verAplic;
        destino.cOrgao = r.cOrgao;
        destino.cStat = r.cStat;
        destino.xMotivo = r.xMotivo;
        destino.chMDFe = r.chMDFe;
        destino.tpEvento = r.tpEvento;
        destino.xEvento = r.xEvento;
        destino.nSeqEvento = r.nSeqEvento;
        destino.dhRegEvento = r.dhRegEvento;
        destino.nProt = r.nProt;
    }
    return ok;
}

// Formulário INI dos eventos (chaves sem distinção de caixa; datas "dd/mm/aaaa hh:mm:ss"
// ou "aaaa-mm-ddThh:mm:ss"; decimais com "." ou ","):
//   [EVENTO]             idLote
//   [EVENTO001] ...      um por evento, numerados a partir de 001 até o primeiro ausente:
//                        chMDFe, cOrgao, tpAmb (1/2), CNPJCPF (ou CNPJ/CPF), dhEvento,
//                        tpEvento (código, como 110111), nSeqEvento, versaoEvento,
//                        descEvento, nProt, xJust, dtEnc, cUF, cMun, indEncPorTerceiro (0/1),
//                        xNome, CPFCondutor, cMunCarrega, xMunCarrega, qtdViagens, nroViagem
//   [infDoc001001]       documento 1 do evento 1: cMunDescarga, xMunDescarga, chNFe
//   [infPag001001]       pagamento 1 do evento 1: xNome, idEstrangeiro, CNPJCPF, vContrato,
//                        indPag, vAdiant, indAntecipaAdiant (0/1), tpAntecip, PIX, CNPJIPEF,
//                        codBanco, codAgencia
//   [Comp001001001]      componente 1 do pagamento 1 do evento 1: tpComp, vComp, xComp
//   [infPrazo001001001]  parcela 1 do pagamento 1 do evento 1: nParcela, dVenc, vParcela
//   [infSolicNFF001]     pedido da NFF do evento 1: xSolic
//   [infPAA001]          PAA do evento 1: CNPJPAA, SignatureValue, Modulus, Exponent
bool TEventoMDFe::LerFromIni(std::string_view texto) {
    const TIniTexto ini(texto);
    idLote = ini.LerInteiro("EVENTO", "idLote", idLote);
    bool lido = false;
    for (int n = 1;; ++n) {
        const std::string s = SecaoNumerada("EVENTO", {n});
        if (!ini.SecaoExiste(s)) break;
        lido = true;
        TInfEvento& e = Evento.New().InfEvento;
        e.chMDFe = ini.LerTexto(s, "chMDFe");
        e.cOrgao = static_cast<int>(ini.LerInteiro(s, "cOrgao"));
        e.tpAmb = DeCodigo<TkmrTipoAmbiente>(ini.LerTexto(s, "tpAmb", "1"));
        e.CNPJCPF = ini.LerTexto(s, "CNPJCPF", ini.LerTexto(s, "CNPJ", ini.LerTexto(s, "CPF")));
        e.dhEvento = ini.LerDataHora(s, "dhEvento");
        bool ok;
        e.tpEvento = CodigoParaTpEventoMDFe(ok, ini.LerTexto(s, "tpEvento"));
        e.nSeqEvento = static_cast<int>(ini.LerInteiro(s, "nSeqEvento", 1));
        e.versaoEvento = ini.LerTexto(s, "versaoEvento");
        auto& d = e.detEvento;
        d.descEvento = ini.LerTexto(s, "descEvento");
        d.nProt = ini.LerTexto(s, "nProt");
        d.xJust = ini.LerTexto(s, "xJust");
        d.dtEnc = ini.LerDataHora(s, "dtEnc");
        d.cUF = static_cast<int>(ini.LerInteiro(s, "cUF"));
        d.cMun = static_cast<int>(ini.LerInteiro(s, "cMun"));
        d.indEncPorTerceiro = ini.LerTexto(s, "indEncPorTerceiro") == "1" ? TIndicador::tiSim : TIndicador::tiNao;
        d.xNome = ini.LerTexto(s, "xNome");
        d.CPF = ini.LerTexto(s, "CPFCondutor");
        d.cMunCarrega = static_cast<int>(ini.LerInteiro(s, "cMunCarrega"));
        d.xMunCarrega = ini.LerTexto(s, "xMunCarrega");
        d.infViagens.qtdViagens = static_cast<int>(ini.LerInteiro(s, "qtdViagens"));
        d.infViagens.nroViagem = static_cast<int>(ini.LerInteiro(s, "nroViagem"));
        for (int i = 1; ini.SecaoExiste(SecaoNumerada("infDoc", {n, i})); ++i) {
            const std::string sd = SecaoNumerada("infDoc", {n, i});
            auto& doc = d.infDoc.New();
            doc.cMunDescarga = static_cast<int>(ini.LerInteiro(sd, "cMunDescarga"));
            doc.xMunDescarga = ini.LerTexto(sd, "xMunDescarga");
            doc.chNFe = ini.LerTexto(sd, "chNFe");
        }
        for (int p = 1; ini.SecaoExiste(SecaoNumerada("infPag", {n, p})); ++p) {
            const std::string sp = SecaoNumerada("infPag", {n, p});
            auto& pag = d.infPag.New();
            pag.xNome = ini.LerTexto(sp, "xNome");
            pag.idEstrangeiro = ini.LerTexto(sp, "idEstrangeiro");
            pag.CNPJCPF = ini.LerTexto(sp, "CNPJCPF");
            pag.vContrato = ini.LerDecimal(sp, "vContrato");
            pag.indPag = DeCodigo<TIndPag>(ini.LerTexto(sp, "indPag", "0"));
            pag.vAdiant = ini.LerDecimal(sp, "vAdiant");
            pag.indAntecipaAdiant =
                ini.LerTexto(sp, "indAntecipaAdiant") == "1" ? TIndicador::tiSim : TIndicador::tiNao;
            pag.tpAntecip = DeCodigo<TtpAntecip>(ini.LerTexto(sp, "tpAntecip"));
            pag.infBanc.PIX = ini.LerTexto(sp, "PIX");
            pag.infBanc.CNPJIPEF = ini.LerTexto(sp, "CNPJIPEF");
            pag.infBanc.codBanco = ini.LerTexto(sp, "codBanco");
            pag.infBanc.codAgencia = ini.LerTexto(sp, "codAgencia");
            for (int c = 1; ini.SecaoExiste(SecaoNumerada("Comp", {n, p, c})); ++c) {
                const std::string sc = SecaoNumerada("Comp", {n, p, c});
                auto& comp = pag.Comp.New();
                comp.tpComp = DeCodigo<TComp>(ini.LerTexto(sc, "tpComp"));
                comp.vComp = ini.LerDecimal(sc, "vComp");
                comp.xComp = ini.LerTexto(sc, "xComp");
            }
            for (int q = 1; ini.SecaoExiste(SecaoNumerada("infPrazo", {n, p, q})); ++q) {
                const std::string sq = SecaoNumerada("infPrazo", {n, p, q});
                auto& prazo = pag.infPrazo.New();
                prazo.nParcela = static_cast<int>(ini.LerInteiro(sq, "nParcela"));
                prazo.dVenc = ini.LerDataHora(sq, "dVenc");
                prazo.vParcela = ini.LerDecimal(sq, "vParcela");
            }
        }
        LerGruposDFeIni(ini, SecaoNumerada("", {n}), e.infSolicNFF, e.infPAA);
    }
    return lido;
}

}  // namespace lumo
