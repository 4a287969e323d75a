#pragma once

// Motor configurado para os testes: schemas oficiais, certificado de teste da empresa
// do manifesto de exemplo (PR, homologação) e uma pasta temporária só dele.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/Excecoes.h"
#include "document/MDFeIni.h"
#include "engine/LumoMDFe.h"
#include "engine/Manifestos.h"
#include "engine/RelogioDeTeste.h"
#include "support/Ferramentas.h"
#include "support/Fixtures.h"
#include "support/Manifestos.h"

namespace lumo::teste {

inline std::filesystem::path Certificado(const std::string& nome) {
    return std::filesystem::path(MDFE_CERTS_DIR) / nome;
}

// Mensagem da exceção do motor que a ação lança; "sem erro" quando não lança.
inline std::string ErroDe(const std::function<void()>& acao) {
    try {
        acao();
    } catch (const ELumoDFeException& e) {
        return e.what();
    }
    return "sem erro";
}

// O manifesto rodoviário completo de teste, com o número dado, acrescentado ao motor
// pela forma INI.
inline TManifesto& CarregarRodoviario(TLumoMDFe& motor, int numero = 123) {
    TMDFe modelo;
    PreencherCompleto(modelo, TModalMDFe::moRodoviario);
    modelo.Ide.nMDF = numero;
    motor.Manifestos().LoadFromIni(GerarIniMDFe(modelo));
    return motor.Manifestos().Items(motor.Manifestos().Count() - 1);
}

class MotorDeTeste : public ::testing::Test {
  protected:
    void SetUp() override {
        schemas = Schemas("v3.00");
        if (!std::filesystem::exists(schemas)) GTEST_SKIP() << "schemas ausentes: " << schemas;
        pasta = NovaPastaDoTeste("motor");
        motor.SetRelogio(relogio);
        auto& cfg = motor.Configuracoes();
        cfg.Arquivos().SetPathSchemas(schemas.string());
        cfg.Arquivos().SetPathSalvar((pasta / "salvar").string());
        cfg.Arquivos().PathMDFe = (pasta / "mdfe").string();
        cfg.Arquivos().Salvar = false;
        cfg.Geral().SetSSLLib(TSSLLib::libOpenSSL);
        cfg.Certificados().SetArquivoPFX(Certificado("empresa.pfx").string());
        cfg.Certificados().SetSenha("senha123");
        cfg.WebServices().SetUF("PR");
        cfg.WebServices().Ambiente = TkmrTipoAmbiente::taHomologacao;
        cfg.WebServices().TimeZoneConf = {TTimeZoneModoDeteccao::tzKMR, ""};
    }
    void TearDown() override { std::filesystem::remove_all(pasta); }

    std::filesystem::path schemas, pasta;
    TRelogioDeTeste relogio;
    TLumoMDFe motor;
};

}  // namespace lumo::teste
