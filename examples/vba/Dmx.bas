Attribute VB_Name = "Dmx"
' Calling Lumivar.dll from VBA or VB6. 64-bit Office loads only the 64-bit Lumivar.dll (the
' package's x64 folder), 32-bit Office and VB6 only the 32-bit one (x86).
' A Declare names the DLL without a folder, and Windows looks for it in the program's folder
' (that of EXCEL.EXE or WINWORD.EXE, not the document's), the system folders, the current
' folder and PATH. So LoadLumivar loads it first by its full path: a Declare then takes the
' module of that name already loaded in the process. FadeChannelOne ThisWorkbook.Path uses
' the Lumivar.dll beside an Excel workbook (ThisDocument.Path in Word, App.Path in VB6).
Option Explicit

#If VBA7 Then
' VBA 7 (Office 2010 and later, 32-bit and 64-bit): declarations marked PtrSafe.
Private Declare PtrSafe Function Lumivar Lib "Lumivar.dll" () As Long
Private Declare PtrSafe Function CloseDmx Lib "Lumivar.dll" () As Long
' Pass the first element of a Byte array of 512: frame(0) is DMX slot 1.
Private Declare PtrSafe Function UpdateDmx Lib "Lumivar.dll" (ByRef frame As Byte) As Long
Private Declare PtrSafe Function SetDmxRate Lib "Lumivar.dll" (ByVal milliseconds As Long) As Long
Private Declare PtrSafe Function SetStartCode Lib "Lumivar.dll" (ByVal startCode As Long) As Long
Private Declare PtrSafe Sub Sleep Lib "kernel32" (ByVal milliseconds As Long)
Private Declare PtrSafe Function LoadLibraryW Lib "kernel32" (ByVal path As LongPtr) As LongPtr
#Else
' VB6 and older VBA, 32-bit only.
Private Declare Function Lumivar Lib "Lumivar.dll" () As Long
Private Declare Function CloseDmx Lib "Lumivar.dll" () As Long
' Pass the first element of a Byte array of 512: frame(0) is DMX slot 1.
Private Declare Function UpdateDmx Lib "Lumivar.dll" (ByRef frame As Byte) As Long
Private Declare Function SetDmxRate Lib "Lumivar.dll" (ByVal milliseconds As Long) As Long
Private Declare Function SetStartCode Lib "Lumivar.dll" (ByVal startCode As Long) As Long
Private Declare Sub Sleep Lib "kernel32" (ByVal milliseconds As Long)
Private Declare Function LoadLibraryW Lib "kernel32" (ByVal path As Long) As Long
#End If

' A frame period: the line's 22.6 ms for the frame plus the pause after it, 30 ms unless
' SetDmxRate says otherwise.
Private Const FramePeriodMs As Long = 23 + 30

' Loads the Lumivar.dll in `folder` by its full path; False when it did not load (not there,
' or not of this Office's bitness).
Public Function LoadLumivar(ByVal folder As String) As Boolean
    LoadLumivar = LoadLibraryW(StrPtr(folder & "\Lumivar.dll")) <> 0
End Function

Public Sub FadeChannelOne(ByVal folder As String)
    Dim frame(0 To 511) As Byte
    Dim level As Long
    If Not LoadLumivar(folder) Then Exit Sub
    If Lumivar() <> 1 Then Exit Sub
    For level = 0 To 255 Step 15
        frame(0) = level
        UpdateDmx frame(0)
        Sleep 50
    Next level
    ' CloseDmx stops at once. The last levels go out in the frame that begins after the last
    ' UpdateDmx, within a frame period, and that frame is whole once the next one begins: two
    ' frame periods, with a margin.
    Sleep 2 * FramePeriodMs + 20
    CloseDmx
End Sub
