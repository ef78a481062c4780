#pragma once
// The script wizard's generators. Each writes the files of its kind from `answers`, escaped for
// the script language by EscapedAnswers, through `files`: 1, or 0 with the files' message.

struct WizardAnswers;
class COutputFiles;

int WriteSinglePageScript(const WizardAnswers& answers, COutputFiles& files);
int WriteMultiPageScript(const WizardAnswers& answers, COutputFiles& files);
int WriteBasicRelationalScript(const WizardAnswers& answers, COutputFiles& files);
int WriteAdvancedRelationalScript(const WizardAnswers& answers, COutputFiles& files);
int WriteCsvExportScript(const WizardAnswers& answers, COutputFiles& files);
int WriteWebFormProject(const WizardAnswers& answers, COutputFiles& files);
