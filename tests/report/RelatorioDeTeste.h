#pragma once

// O relatório gravando numa pasta temporária e os manifestos e eventos que os testes imprimem.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "document/EventoMDFe.h"
#include "document/MDFe.h"
#include "report/DAMDFeRL.h"
#include "report/MarcaDePrevia.h"
#include "support/Ferramentas.h"
#include "support/Manifestos.h"
#include "support/Pdf.h"

namespace lumo::teste {

// O texto em diagonal sai do pdftotext uma letra por linha: compara-se sem os espaços.
inline bool TemAMarcaDePrevia(std::string texto) {
    std::erase_if(texto, [](char c) { return c == ' ' || c == '\n'; });
    std::string marca = kMarcaDePrevia;
    std::erase(marca, ' ');
    return texto.find(marca) != std::string::npos;
}

inline constexpr const char* kPortal = "https://dfe-portal.svrs.rs.gov.br/MDFe/consulta";

// Manifesto rodoviário autorizado número 1234: dois veículos, 12 500,5 kg, protocolo e QR Code.
inline TMDFe Autorizado() {
    TMDFe mdfe;
    PreencherCompleto(mdfe, TModalMDFe::moRodoviario);
    mdfe.Ide.nMDF = 1234;
    mdfe.Ide.tpAmb = TkmrTipoAmbiente::taProducao;
    mdfe.Ide.dhEmi = TDataHora::Criar(2024, 3, 5, 8, 9, 10);
    mdfe.infMDFe.versao = 3.00;
    mdfe.infMDFe.Id = "MDFe" + ChaveDeTeste(58, 1234);
    mdfe.tot.qCarga = 12500.5;
    mdfe.infMDFeSupl.qrCodMDFe = std::string(kPortal) + "/qrCode?chMDFe=" + ChaveDeTeste(58, 1234) + "&tpAmb=1";
    mdfe.procMDFe.cStat = 100;
    mdfe.procMDFe.xMotivo = "Autorizado o uso do MDF-e";
    mdfe.procMDFe.nProt = "141240000012345";
    mdfe.procMDFe.dhRecbto = TDataHora::Criar(2024, 3, 5, 8, 10, 11);
    return mdfe;
}

// Evento com o registro devolvido (cStat 135), para o manifesto da chave dada.
inline TInfEventoCollectionItem& NovoEvento(TEventoMDFe& eventos, TkmrTpEvento tipo, const std::string& chave,
                                            TkmrTipoAmbiente ambiente = TkmrTipoAmbiente::taProducao) {
    auto& e = eventos.Evento.New();
    const std::string codigo = tipo == TkmrTpEvento::teCancelamento ? "110111" : "110112";
    e.InfEvento.Id = "ID" + codigo + chave + "01";
    e.InfEvento.tpEvento = tipo;
    e.InfEvento.chMDFe = chave;
    e.InfEvento.cOrgao = 41;
    e.InfEvento.tpAmb = ambiente;
    e.InfEvento.CNPJCPF = kCNPJEmitente;
    e.InfEvento.nSeqEvento = 1;
    e.InfEvento.dhEvento = TDataHora::Criar(2024, 3, 6, 9, 0, 0);
    e.InfEvento.detEvento.nProt = "141240000012345";
    e.InfEvento.detEvento.xJust = "Carga devolvida ao remetente";
    e.InfEvento.detEvento.dtEnc = TDataHora::Criar(2024, 3, 6);
    e.InfEvento.detEvento.cUF = 35;
    e.InfEvento.detEvento.cMun = kSaoPaulo;
    e.RetInfEvento.chMDFe = chave;
    e.RetInfEvento.cStat = 135;
    e.RetInfEvento.xMotivo = "Evento registrado e vinculado a MDF-e";
    e.RetInfEvento.nSeqEvento = 1;
    e.RetInfEvento.nProt = "141240000099999";
    e.RetInfEvento.dhRegEvento = TDataHora::Criar(2024, 3, 6, 9, 0, 5);
    return e;
}

class RelatorioDeTeste : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!TemFerramentasPdf()) GTEST_SKIP() << "sem pdftotext/pdftoppm/zbarimg (poppler-utils, zbar-tools)";
        pasta = NovaPastaDoTeste("relatorio");
        relatorio.SetPathPDF(pasta.string());
        relatorio.MostraPreview = false;
    }
    void TearDown() override { std::filesystem::remove_all(pasta); }

    std::string Pdf(TMDFe& mdfe) {
        relatorio.ImprimirDAMDFePDF(&mdfe);
        return relatorio.ArquivoPDF();
    }

    std::filesystem::path pasta;
    TLumoMDFeDAMDFeRL relatorio;
};

}  // namespace lumo::teste
