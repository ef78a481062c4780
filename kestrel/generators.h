#pragma once
// The script wizard's generators. Each writes the files of its kind from `answers`, already
// escaped for the script language, through `files`: 1, or 0 with the files' message.

struct WizardAnswers;
class COutputFiles;

int WriteSinglePageScript(const WizardAnswers& answers, COutputFiles& files);
int WriteMultiPageScript(const WizardAnswers& answers, COutputFiles& files);
int WriteBasicRelationalScript(const WizardAnswers& answers, COutputFiles& files);
int WriteAdvancedRelationalScript(const WizardAnswers& answers, COutputFiles& files);
// The chosen fields are left as the SQL names it wrote, and a sequential export's key as
// "rownumber".
int WriteCsvExportScript(WizardAnswers& answers, COutputFiles& files);
int WriteWebFormProject(const WizardAnswers& answers, COutputFiles& files);
