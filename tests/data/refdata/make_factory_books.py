#!/usr/bin/python3
# Writes the factory reference books (and the 112 record bytes of Diametr.gaz, whose password block is
# random) into the folder given as argument, built independently of the C++ code from the delivered
# tables. The golden files beside this script were made with: /usr/bin/python3 make_factory_books.py .
import os, sys
out = os.path.join(sys.argv[1] if len(sys.argv) > 1 else '.', '')
import struct
def name(s, n): b=s.encode('cp1251'); return b + b'\0'*(n-len(b))
def counted(count, recs):
    body=b''.join(recs).replace(b'\n', b'\r\n')
    return str(count).encode()+b'\r\n'+body
g=[("Хладон 125",1,5.208,0.9,1167,10000,-386,36,-0.0188,3.4e-6,2.12,-0.0003,-1.16e-6,27.5,9.8),
("Хладон 227ea",1,7.28,1.1,1410,12000,-174.5,43.7,-0.021,3.58e-6,2.03,-0.00062,-2.47e-7,38.3,7.2),
("CO2",2,1.88,0.72,775,11500,-507,42.8,-0.024,4.68e-6,4.4,-0.0009,-1.03e-6,14.9,34.9)]
open(out+'GOTV.gaz','wb').write(counted(3,[name(r[0],52)+struct.pack('<i13d',*r[1:]) for r in g]))
b="""1ЛТ(150-8-12) 1 8 15 10 0.07 2.5
1ЛТ(150-10-12) 1 10 15 10 0.15 2.5
1ЛТ(150-16-12) 1 16 15 10 0.22 2.5
1ЛТ(150-20-12) 1 20 15 10 0.26 2.5
1ЛТ(150-25-12) 1 25 15 10 0.3 2.5
1ЛТ(150-40-12) 1 40 15 10 0.4 2.5
1ЛТ(150-40-18) 1 40 15 10 0.4 6
1ЛТ(42-40-18) 1 40 4 10 0.22 6
1ЛТ(60-60-25) 1 60 6 10 0.26 10
1ЛТ(60-80-38) 1 80 6 10 0.3 10
1ЛТ(60-100-38) 1 100 6 10 0.4 14
1ЛТ(60-60-50) 1 60 6 10 0.6 12
1ЛТ(60-80-50) 1 80 6 10 0.6 12
1ЛТ(60-100-50) 1 100 6 10 0.6 12
1ЛТ(60-160-50) 1 160 6 10 0.8 12
2ЛТ(150-25-12) 2 25 15 60 0 2.5
2ЛТ(150-40-12) 2 40 15 60 0 3
2ЛТ(150-60-12) 2 60 15 60 0 13
2ЛТ(150-80-12) 2 80 15 60 0 3
2ЛТ(150-100-12) 2 100 15 60 0 3
2ЛТ(150-60-25) 2 60 15 25 0 10
2ЛТ(150-80-25) 2 80 15 25 0 10
2ЛТ(150-100-25) 2 100 15 25 0 10"""
recs=[]
for line in b.splitlines():
    f=line.split(); recs.append(name(f[0],52)+struct.pack('<4i4x2d',*map(int,f[1:5]),*map(float,f[5:])))
open(out+'Balon.gaz','wb').write(counted(23,recs))
r=[("РВД 16.25.350",350,16,250),("РВД 16.25.1000",1000,16,250),("РВД 20.22.350",355,20,220),("РВД 27.17.550",550,25,170),("РВД 40.5.600",600,40,60),("РВД 60.50.750",750,50,60)]
open(out+'Rukav.gaz','wb').write(counted(6,[name(x[0],52)+struct.pack('<3i',*x[1:]) for x in r]))
f=[("Насадка",0,"n"),("Угольник 90 град.",0.15,"a"),("Тройник на проток",1.3,"b"),("Тройник, радиальный отвод",1.3,"c"),("Сужение",0.22,"d")]
open(out+'Fiting.gaz','wb').write(counted(5,[name(x[0],56)+struct.pack('<d',x[1])+name(x[2],8) for x in f]))
d=[15,20,23,26,32,36,39,42,50,60,68,80,90,100]
open(out+'Diametr.records','wb').write(struct.pack('<14d',*d))
