# The application's built-in forms, compiled by kz-form-compiler from the texts of
# resources/forms; the structure check finds its replacement form by name, the dialogs theirs.
resource 'FOKz' 8021 "ToolsSafeForm" purgeable { file "ToolsSafeForm.fokz" }
resource 'FOKz' 8022 "CreateLinkedRecord" purgeable { file "CreateLinkedRecord.fokz" }
resource 'FOKz' 8023 "areyousur" purgeable { file "areyousur.fokz" }
resource 'FOKz' 8024 "attention" purgeable { file "attention.fokz" }
resource 'FOKz' 8025 "daccord" purgeable { file "daccord.fokz" }
resource 'FOKz' 8026 "messdejaoccupe2" purgeable { file "messdejaoccupe2.fokz" }
resource 'FOKz' 8027 "s_mess" purgeable { file "s_mess.fokz" }
resource 'FOKz' 8028 "StopIndexing" purgeable { file "StopIndexing.fokz" }
resource 'FOKz' 8029 "DataWEDD" purgeable { file "DataWEDD.fokz" }
resource 'FOKz' 8030 "selectsegs" purgeable { file "selectsegs.fokz" }
resource 'FOKz' 8031 "PassBootList" purgeable { file "PassBootList.fokz" }
resource 'FOKz' 8032 "PassBootNoList" purgeable { file "PassBootNoList.fokz" }
resource 'FOKz' 8033 "RIndex" purgeable { file "RIndex.fokz" }
resource 'FOKz' 8034 "ConvertConfirm" purgeable { file "ConvertConfirm.fokz" }
resource 'FOKz' 8035 "ConvertDatafile" purgeable { file "ConvertDatafile.fokz" }
resource 'FOKz' 8036 "ToolsSortTable" purgeable { file "ToolsSortTable.fokz" }
resource 'FOKz' 8140 "FDCheckStruct" purgeable { file "FDCheckStruct.fokz" }
resource 'FOKz' 8141 "FDRepairStruct" purgeable { file "FDRepairStruct.fokz" }
resource 'FOKz' 8070 "FDProblem" purgeable { file "FDProblem.fokz" }
resource 'FOKz' 8071 "FDDetails" purgeable { file "FDDetails.fokz" }
resource 'FOKz' 8160 "FDSelectTable" purgeable { file "FDSelectTable.fokz" }
resource 'FOKz' 8161 "FDSelectIndex" purgeable { file "FDSelectIndex.fokz" }
resource 'FOKz' 8162 "FDPreferences" purgeable { file "FDPreferences.fokz" }
resource 'FOKz' 8163 "FDStop" purgeable { file "FDStop.fokz" }
resource 'FOKz' 8050 "FDOtherOps" purgeable { file "FDOtherOps.fokz" }
