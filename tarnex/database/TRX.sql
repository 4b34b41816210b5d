-- The patient and measurement database the main program opens ("Database/TRX.rdb").
-- Dates and times are day numbers since 30 Dec 1899, the fraction the time of day.
CREATE TABLE Patient (
  PID FLOAT,
  PIdent TEXT,
  Name TEXT,
  DOB TEXT,
  Sex TEXT,
  Diagnose TEXT,
  DID TEXT,
  State INTEGER
);
CREATE TABLE Record (
  MID FLOAT,
  MIdent TEXT,
  Observer TEXT,
  Note TEXT,
  State INTEGER,
  PID FLOAT,
  DID TEXT,
  Path TEXT
);
CREATE INDEX Record_PID_DID ON Record (PID, DID);
CREATE INDEX Record_MID ON Record (MID);
CREATE INDEX Patient_PID ON Patient (PID);
