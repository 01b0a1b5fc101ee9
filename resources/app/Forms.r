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
resource 'FOKz' 8090 "ErrorAction" purgeable { file "ErrorAction.fokz" }
resource 'FOKz' 8091 "ErrorAction1" purgeable { file "ErrorAction1.fokz" }
resource 'FOKz' 8092 "ErrorRuntime" purgeable { file "ErrorRuntime.fokz" }
resource 'FOKz' 8093 "ErrorRuntime1" purgeable { file "ErrorRuntime1.fokz" }
