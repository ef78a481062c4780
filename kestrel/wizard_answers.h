#pragma once
// The script wizard's answers: what its pages ask for and its generators turn into files. Plain
// data, no widgets.

#include <string>
#include <vector>

struct WizardAnswers {
    std::string m_strConnect;
    // How the data source quotes names: the driver's identifier quote, empty when it has none.
    std::string m_strIdentifierQuote;
    // Chosen fields, in the reverse of their order in the chosen list.
    std::vector<std::string> m_arrFields;
    std::string m_strScriptFile = "Script1.scp";
    std::string m_strHtmlFile = "index.html";
    std::string m_strTable;
    std::string m_strLinkField;
    std::string m_strCategoryTable;
    std::string m_strCategoryLinkField;
    std::string m_strCategoryKey;
    std::string m_strTableKey;
    std::string m_strCsvName = "table";
    std::string m_strCsvKey;
    std::string m_strCgiDir = "/cgi-bin";
    std::string m_strMailProgram = "/usr/lib/sendmail";
    std::string m_strAcceptedUrl = "http://";
    std::string m_strProject = "webform";
    std::string m_strEmail;
    std::string m_strPop3Server;
    std::string m_strPop3Logon;
    std::string m_strPop3Password;
    int m_bFormatTable = 0;
    int m_nScriptType = 0;
    int m_nSourceType = 0;
    int m_bOpenOnExit = 0;
    int m_bNumericKey = 0;
    int m_bDataNavLinks = 0;
    int m_bCategoryNavLinks = 0;
    int m_bDataBackLink = 0;
    int m_bCategoryBackLink = 0;
    int m_bCsvMultiFile = 1;
    int m_bCsvSequential = 0;
    int m_bCsvIndex = 1;
};
