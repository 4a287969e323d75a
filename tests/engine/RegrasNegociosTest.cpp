#include "engine/RegrasNegocios.h"

#include <gtest/gtest.h>

#include <functional>

#include "document/ChaveAcesso.h"
#include "document/MDFeW.h"
#include "engine/LumoMDFe.h"
#include "support/Manifestos.h"

namespace lumo {
namespace {

constexpr const char* k897 = "897-Rejeição: Código numérico em formato inválido \r\n";
constexpr const char* k252 = "252-Rejeição: Tipo do ambiente do MDF-e difere do ambiente do Web Service\r\n";
constexpr const char* k226 = "226-Rejeição: Código da UF do Emitente diverge da UF autorizadora\r\n";
constexpr const char* k247 = "247-Rejeição: Sigla da UF do Emitente difere da UF do Web Service\r\n";
constexpr const char* k227 =
    "227-Rejeição: Chave de Acesso do Campo Id difere da concatenação dos campos correspondentes\r\n";
constexpr const char* k666 = "666-Rejeição: Ano da chave de acesso é inferior a 2012\r\n";
constexpr const char* k458 = "458-Rejeição: Tipo de transportador (tpTransp) não deve ser preenchido\r\n";

// Chave de um documento vinculado, do mês dado (número 7, série 1).
std::string Vinculada(int modelo, int ano, int mes, const char* cnpj = "12345678000195") {
    return MontarChaveAcesso(41, TDataHora::Criar(ano, mes, 10), cnpj, modelo, 1, 7, 1, 10203040);
}

// NF-e de "UF 99", com o dígito certo.
std::string DeUFInexistente() {
    const std::string chave = "99" + Vinculada(55, 2025, 1).substr(2, 41);
    bool ok;
    return chave + std::to_string(DigitoChaveAcesso(chave, ok));
}

// Manifesto rodoviário do PR em homologação, com a chave dos próprios campos.
struct Cenario {
    Cenario() {
        teste::PreencherCompleto(mdfe, TModalMDFe::moRodoviario);
        TMDFeW w(mdfe);
        w.tpAmb = TkmrTipoAmbiente::taHomologacao;
        w.GerarXml();
        auto& ws = motor.Configuracoes().WebServices();
        ws.SetUF("PR");
        ws.Ambiente = TkmrTipoAmbiente::taHomologacao;
    }
    TinfMunDescargaCollectionItem& Municipio() { return mdfe.infDoc.infMunDescarga.Items(0); }
    TinfCTeCollectionItem& Cte() { return Municipio().infCTe.Items(0); }
    TLumoMDFe motor;
    TMDFe mdfe;
};

struct Caso {
    const char* nome;
    std::function<void(Cenario&)> alterar;
    std::string violacoes;
};

TEST(RegrasNegocios, CadaRegraSozinhaEEmConjuntoNaOrdemDaTabela) {
    const Caso casos[] = {
        {"nada violado", [](Cenario&) {}, ""},
        {"codigo igual ao numero",
         [](Cenario& c) {
             c.mdfe.Ide.cMDF = c.mdfe.Ide.nMDF = 1;
             c.mdfe.infMDFe.Id = "MDFe" + MontarChaveAcesso(41, c.mdfe.Ide.dhEmi, c.mdfe.emit.CNPJCPF, 58, 1, 1, 1, 1);
         },
         k897},
        {"codigo em sequencia",
         [](Cenario& c) {
             c.mdfe.Ide.cMDF = 1234567;
             c.mdfe.infMDFe.Id =
                 "MDFe" + MontarChaveAcesso(41, c.mdfe.Ide.dhEmi, c.mdfe.emit.CNPJCPF, 58, 1, 123, 1, 1234567);
         },
         k897},
        {"ambiente de producao",
         [](Cenario& c) { c.motor.Configuracoes().WebServices().Ambiente = TkmrTipoAmbiente::taProducao; }, k252},
        {"emitente do RS com UF SC",
         [](Cenario& c) {
             c.mdfe.emit.enderEmit.cMun = 4314902;
             c.mdfe.emit.enderEmit.UF = "RS";
             c.motor.Configuracoes().WebServices().SetUF("SC");
         },
         std::string(k226) + k247},
        {"chave de 2011 com emissao posterior",
         [](Cenario& c) {
             c.mdfe.infMDFe.Id = "MDFe" + MontarChaveAcesso(41, TDataHora::Criar(2011, 1, 15), c.mdfe.emit.CNPJCPF, 58,
                                                            1, 123, 1, c.mdfe.Ide.cMDF);
         },
         std::string(k227) + k666},
        {"chave vazia", [](Cenario& c) { c.mdfe.infMDFe.Id.clear(); }, std::string(k227) + k666},
        {"carga propria com veiculo do emitente",
         [](Cenario& c) {
             c.mdfe.Ide.tpEmit = TTpEmitenteMDFe::teTranspCargaPropria;
             c.mdfe.Ide.tpTransp = TTransportadorMDFe::ttETC;
             c.mdfe.rodo.veicTracao.prop.CNPJCPF = c.mdfe.emit.CNPJCPF;
         },
         k458},
        {"carga propria com veiculo de outro CNPJ",
         [](Cenario& c) {
             c.mdfe.Ide.tpEmit = TTpEmitenteMDFe::teTranspCargaPropria;
             c.mdfe.Ide.tpTransp = TTransportadorMDFe::ttETC;
             c.mdfe.rodo.veicTracao.prop.CNPJCPF = "11222333000181";
         },
         ""},
        {"ambiente e transportador juntos",
         [](Cenario& c) {
             c.motor.Configuracoes().WebServices().Ambiente = TkmrTipoAmbiente::taProducao;
             c.mdfe.Ide.tpEmit = TTpEmitenteMDFe::teTranspCargaPropria;
             c.mdfe.Ide.tpTransp = TTransportadorMDFe::ttTAC;
             c.mdfe.rodo.veicTracao.prop.CNPJCPF.clear();
         },
         std::string(k252) + k458},
        // Emissão em 15/01/2025: até julho de 2024 a chave vale.
        {"CT-e de oito meses antes", [](Cenario& c) { c.Cte().chCTe = Vinculada(57, 2024, 5); },
         "518-Rejeição: Chave de acesso do CTe muito antiga [chCTe: " + Vinculada(57, 2024, 5) + "]\r\n"},
        {"CT-e de seis meses antes", [](Cenario& c) { c.Cte().chCTe = Vinculada(57, 2024, 7); }, ""},
        {"CT-e de emitente com CNPJ alfanumérico",
         [](Cenario& c) { c.Cte().chCTe = Vinculada(57, 2025, 1, "LUMO7TRA000139"); }, ""},
        {"NF-e antiga",
         [](Cenario& c) {
             c.Municipio().infNFe.New().chNFe = Vinculada(55, 2023, 12);
             c.mdfe.tot.qNFe = 1;
         },
         "519-Rejeição: Chave de acesso da NFe informada muito antiga [chNFe: " + Vinculada(55, 2023, 12) + "]\r\n"},
        {"MDF-e antigo",
         [](Cenario& c) {
             c.Municipio().infMDFeTransp.New().chMDFe = Vinculada(58, 2024, 1);
             c.mdfe.tot.qMDFe = 1;
         },
         "520-Rejeição: Chave de acesso de MDFe informada muito antiga [chMDFe: " + Vinculada(58, 2024, 1) + "]\r\n"},
        {"CT-e com dígito errado", [](Cenario& c) { c.Cte().chCTe = Vinculada(57, 2025, 1).substr(0, 43) + "0"; },
         "601-Rejeição: Chave de acesso de CT-e informada inválida [chCTe: " + Vinculada(57, 2025, 1).substr(0, 43) +
             "0 Motivo: DV inválido]\r\n"},
        {"NF-e na lista de CT-e", [](Cenario& c) { c.Cte().chCTe = Vinculada(55, 2025, 1); },
         "601-Rejeição: Chave de acesso de CT-e informada inválida [chCTe: " + Vinculada(55, 2025, 1) +
             " Motivo: Modelo diferente de 57]\r\n"},
        {"NF-e de UF inexistente",
         [](Cenario& c) {
             c.Municipio().infNFe.New().chNFe = DeUFInexistente();
             c.mdfe.tot.qNFe = 1;
         },
         "604-Rejeição: Chave de acesso da NF-e informada inválida [chNFe: " + DeUFInexistente() +
             " Motivo: UF inválida]\r\n"},
        {"MDF-e com CNPJ inválido",
         [](Cenario& c) {
             c.Municipio().infMDFeTransp.New().chMDFe = Vinculada(58, 2025, 1, "12345678000100");
             c.mdfe.tot.qMDFe = 1;
         },
         "649-Rejeição: Chave de acesso de MDF-e informada inválida [chMDFe: " +
             Vinculada(58, 2025, 1, "12345678000100") + " Motivo: CNPJ/CPF inválido]\r\n"},
        {"total de CT-e errado", [](Cenario& c) { c.mdfe.tot.qCTe = 2; },
         "Conferência local: Total qCTe (2) difere da quantidade de documentos relacionados (1)\r\n"},
        {"sem descarregamento",
         [](Cenario& c) {
             c.mdfe.infDoc.infMunDescarga.Clear();
             c.mdfe.tot.qCTe = 0;
         },
         "Conferência local: Nenhum município de descarregamento informado\r\n"},
    };
    for (const auto& caso : casos) {
        Cenario c;
        caso.alterar(c);
        std::string relatorio = "lixo";
        const bool ok = ValidarRegrasdeNegocios(c.mdfe, c.motor.Configuracoes(), c.mdfe.Ide.dhEmi, relatorio);
        EXPECT_EQ(ok, caso.violacoes.empty()) << caso.nome;
        const std::string esperado =
            caso.violacoes.empty() ? ""
                                   : "Erro(s) nas Regras de negócios do Manifesto: " + std::to_string(c.mdfe.Ide.nMDF) +
                                         "\r\n" + caso.violacoes;
        EXPECT_EQ(relatorio, esperado) << caso.nome;
    }
}

}  // namespace
}  // namespace lumo
