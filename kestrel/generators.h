#pragma once
// The script wizard's generators. Each writes the files of its kind from `answers`, escaped for
// the script language by EscapedAnswers, through `files`: 1, or 0 with the files' message.

#include <string>
#include <vector>

struct WizardAnswers;
class COutputFiles;

// A file that a site script copies into its HTML tree on every run, so that the run lists it for
// upload: `source` relative to the HTML root unless absolute, `target` the name below the root.
// Both as they are; the generator escapes them.
struct FileLink {
    std::string source;
    std::string target;
};

int WriteSinglePageScript(const WizardAnswers& answers, COutputFiles& files);
// The site kinds whose pages link their neighbours also copy `links` into the HTML tree.
int WriteMultiPageScript(const WizardAnswers& answers, const std::vector<FileLink>& links,
                         COutputFiles& files);
int WriteBasicRelationalScript(const WizardAnswers& answers, const std::vector<FileLink>& links,
                               COutputFiles& files);
int WriteAdvancedRelationalScript(const WizardAnswers& answers, const std::vector<FileLink>& links,
                                  COutputFiles& files);
int WriteCsvExportScript(const WizardAnswers& answers, COutputFiles& files);
int WriteWebFormProject(const WizardAnswers& answers, COutputFiles& files);
