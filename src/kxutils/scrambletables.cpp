// The alphabet, substitution tables and keys of the scrambled container. They
// are a file-format constant shared by every reader and writer of our files,
// not a secret: changing any character makes existing files unreadable.
#include "kxutils/scrambletables.h"

namespace kx::scramble_data {

// The order is what ties the data together: the character at index p is replaced by the one at
// index p of the chosen table row, and p + 1 is its position when it stands in a key. Characters
// must be distinct, or a later one would overwrite the position and mappings of an earlier one.
// Bytes not listed here, such as line breaks and bytes above 127, map to themselves in both
// directions. The filler is drawn from the first kFillerAlphabetSize characters, so reordering
// also changes what a given seed produces.
const char* const kPlainAlphabet = "BdtD\\TX\"ZR*i&~Y5e7|Uzp% [k_82oP/,Eml{$M'<Cy:j)@"
                                   "1;La6!3#b>?^xNru.I}0Gq+h(-sAKwWFSnfgvHJV4]9=cQO";

// Used once, while the Cipher is being built, to turn the stored keys of the derived kinds into
// the working ones. Each key is substituted from position 0 of this text, which starts over when
// the key is longer. Readers and writers both apply the encoding direction here, since they must
// arrive at the same working key; only the block itself is later decoded. It must not be empty,
// because substitute copies its input unchanged under an empty key and the stored forms would then
// be used as they stand.
const char* const kDerivationKey = "ZSzKMrq@CU11Wwm;O%]il:0tHzs6atKi&3+?WXr@0Ps:!|=>h%ue,r/(["
                                   "ev J$/1,7MEH2Xb&ye.N\"mBDQ{/r!xxqs0};SR6sI;xP#VJn9R?r,S>nT";

// One row per key character value: a key character at alphabet index p selects row p + 1, and one
// outside the alphabet selects row 0. There must thus be one row more than the alphabet has
// characters. Each row has to hold every alphabet character exactly once, since the decoding map
// is built by reversing it; a repeated character would make two plain ones share a code and could
// not be undone. The two literals of a row join into one string, in which an escaped quote or
// backslash counts as a single character.
const char* const kTables[kTableCount] = {
    "J@YLbEDow?IXj^4_AmPT.%<qc$e'ZOvM)fr-d2>+asCk(W3"
    "|i8\"z5SRH\\G&!p1g/V{h9B}]K~uyx*=n#7lF;Q6,0N U[:t",
    "(Q+kGRPO$^wf,%gK):Cn_av#.?&VtH50r6D<qz*;XAub|es"
    "'p @o{41WZFT-NdyiJ>9Exl]2~7=j/IS}[B\\cY\"8hmM3L!U",
    "3(Sx7zkN/oMr0}_29f,qhU5|pK?et;H~<+Xs%J>ZBm!V1]F"
    "#wWO@uyL-{^A)\"[D8aGlb$&c*dgi'C =ITQE\\P4:jvY6.nR",
    "6:tJd>m0X,2-/QUqP1jou%i9ZxDH^4.OMWI)?z 87$kfAK\""
    "+y=~;[]g<esRTY!(5l&GScaBL#Ewb'Vh*}{p@Nn3C|_\\vrF",
    "[<gmO/hejnaHr\"FT@$Q}zY+&'!.W4Z7l3RN;,9p6DG{BS*5"
    "Ivsc-2:o~MLbk>Ki]=1 AxyE\\_f0dtw?^|)8u(%VXJUqC#P",
    "-W#(c']3ze8Mx\"$/!K=Load^Qyg&C%|>[X6f\\wE~S74PY?G"
    "5{.J_ZItRHpD) <1,@bO}uNvq:;+mk2irlnBh0s*UjVATF9",
    "+AGm:XxBgHnP@h%iSoO!,yE\\l.Vacb/efDzI$ [U{7^3k6Q"
    "~'v=8W0d|u1(;<)4t>qRZCw5FM&pJj9\"?_#K2L-T}*YrN]s",
    "ukX'VLe[(NlxyhbTm\"wn?I.}BU|6JgZ!*fc@jCt <+d02#P"
    "-W,^&D{Ep5K;M:RY]Sa=Aio>8$~qv9F7z/s)O\\13%GH_4rQ",
    "7~.\">!fwB;ve<x}Y:QO9cFJ*(ro$,hD@zI'&nV#ts1A2Tj_"
    "0SP/)3EHa8C]g%XZ5=-^|4q6by[luG+iR\\mKdLUp kNW?{M",
    "|z6fr4&'}dw8o~T2RZy;t{FQ*EN>@B1c9lh%VY/JDeK[<7x"
    "=a k$^Uji-s.m:!HI(?p3G]\\L#qSW_vbgOC5PXunA\",)M0+",
    "M*>Y9[tJ53h\\zA7+bwns%FZK1N:2)l^~#0qjCd?/uifX .8"
    "HS!rc|OVy_mPovLI-;,g'UG{=6xpE\"Q}akWR4D<T(&$]Be@",
    "MP}a\\Q4sL1R8<HW$-B^N[U.|@7]=fIv tE(*e)&~+A{jiDS"
    "2V!zX:6ZhOYwu_km,0nqlFp5G\"3ryKc?Jb#Tod/g'>C%;9x",
    "1bjV7pY,uU!aXB8wZ.lmS g\"vRo-Q)]z(C:0hL&_EH<PG5K"
    "#+9DJ?e3NWO'I>~k6f2/d^}A*[Tr=ycsMqitF4;|$%x\\n{@",
    "wz[@c_D9S,#ZQ2b{;W?NrBn*5e(hF8v}VsPJ/uX%$l7T>Ug"
    "kC\"R\\6IpmL)d1!&Y~AGO].aMxt:=fE'ij03Ko+ Hyq|^4-<",
    "jtRNoq:{ZJE6wv*2s=TxO/( VGFLu)l<+f'|z$g;\"bKm8,~"
    "-Q304kWSde%.#B1P!_Iciyh^5rnDM@U9}X&\\pH>C[]YA7a?",
    ">:MHl\")_izOdg^ZrWaVs@P S6-\\C&4I7,U;e?.!][v5}AJ/"
    "'uRj9Tbf{qxt2yLQD+*~KNGBpY3wE#0$nhX=18<oF(c|%mk",
    "n]2b-?fHyS:'EO|oiM<k0DjX3(gK.B}p)L_4!mC +*$h=JQ"
    "5@6wavtqV1d^A,%lG9F>zR[eYTN#c{Ws~U\\;uZ&xIr8/P\"7",
    "eft-wrQsukU#$6KEy G[S&90OAx':WJba(qin@X1)HN~D%7"
    "<2T3C}B4m;h>+\"8z^cjZ_gP{RM*\\5VvFol]I/!pL,.=d|Y?",
    "5|<yIe+^Z>Aad'ocH,YNM\"EV1?hS#qvuURX0Q6p7L}b ~P!"
    "=Ox-D&@{s*T;.F\\lC(j4i:2kr3[mw8$]g9f/K%zGBWt)J_n",
    "6X]c,Sk@eR4mt28'HOLi_3D:|;\\qn~T&.xhyFPNz>BI(dZl"
    "})1uUQ%{!A vb[0pj5$sf*Vg9Y#CEWwK\"-ora=?^/<MGJ+7",
    "8gj'2FSY\\J%TQ3?UV@i&*/,n{=#CzmBe9A:px[X1D(~.WLt"
    "IaoMh)dEu_RP]$7<c^ |+0l>\"G4qK!;6Os5NvZ-Hwrkfby}",
    " dV}5g9Q'^famn<LG(]{,W+tu%Diz$;y>4e?6EC/kF#ARp1"
    "YqHvhsO*8I=|\\lX@-wMc~NojS3&!TZ70b.[K:rJx2)_\"BUP",
    "f.?vzkS~/ZEo2<8q#B:*n;NJ!Cl9h,KF06X>p^4ta%j]U3$"
    "cu[Aig)\\M@\"m_&=QyW1DxHOLGde5-R{sY}Vr+P'wT7bI (|",
    "0=k-TEG_vL68,&YmDNrAR*(ZqaSn!Hts;uXl{WpJ3%yf7>]"
    "hi\"co'x|9MIzd?B^j.[O\\VK+@/5$1:2~}QFe<) U4wPg#bC",
    "WH#^\"qfiP9;Nxo[3rCM)ATG\\Kwd'mBR861|]L+}{Fa$!&0-"
    "tE<enkQ=X j.bY_v(U54O,*/zVls@y%Z>:ch72D~uIJgpS?",
    "$;do-2KGz\".gY?l@qs#OWV5Ffm\\ueIap7vn|~b,:k>%(Q1^"
    "c &0<x9Zy=w63EA8NSU'/D4X+MrHjC!)t{T]_LiJRBh[}P*",
    "#8YDTN1lREu+:43~^G6]>|F/5g,f.nw9yLM0'<}Jx(\\&rQa"
    "PqOjkIC*dh[X\"%!cbZ-KH$=mps;eovV_B{zA)72 @t?iSWU",
    "JrjKo|d>}wi#O^!FqTR;EakXvn2Pm[1h'\\WC=zU :9Y78N)"
    "<4bL(H&A%QGc]/sp-y*,lfI0exVD~{t.u65$BZSg_3+@\"?M",
    "pi\\]}acI1N*Y2:x, )WJoC{$L9PyBw.bEGqtm@<hUr4MVT%"
    "O7Qu-A_'g6^fszRF;+DS|l(>3/5jZ8&Kk\"=~d?n#[H0v!eX",
    "J-KZ!X=Q{my5Ns>IpnAP}|bDf3^/Rl+qU 0<B7?8.)L4e&2"
    "r[o%96\";1@CO_j*W~,:dt\\M]cEkFwYHgT'zGh$iuvaSx#V(",
    "K,1G'SH\"6b9{7Rw~*pf2Mm+Jg<y@su]laqjD5zBx=PtCYWT"
    "-4c&U/%;ri$\\d(_v! )n[XZ?E}.oV3I8ehF|OLN>A^0k#Q:",
    "o[-yc (B)nPV5'UMWw7S|%&]>msI}\"i$ET!3.DZO,;\\Ngz^"
    "dY+Rb:<rK_/1L4=u8a@0~6CkpXeJ2vxFQt#lqhAf*9H?jG{",
    "#}(Xhm{G_il&k^P)Q,sc?H*52-eLI\"y'uSTf4+\\Y309FaCD"
    "z78/rOdw$~p |AqM;g1:W<R@>U.KonE=]v6bNBZxt[VJ%j!",
    ";k4qp0:T7hv<KMs)R9FwY$ 6+Lm't2N5eyo]\"8gCEW}J&!|"
    "zQ@PjO=(_{-\\^*G[B#l/Zr~?nHf%VIDixXdSUu,caA3.1>b",
    "$|1%J3@7zBWji9n~]<{'5lZuQNYr^-F!pLoAOeV,_\"hMC q"
    "aEKI[?gHDxT#R6/Xm0.+}:StPk&8;G\\bvs>wcU(4=2d*y)f",
    "D</y%szTcmW:uqjY.rdIi\"9LH0EN,-#Z'A\\S|^~x?[&pl>U"
    "VX]aQ!)+e;{bRG1($_}3wtnk@Pv6*Jf2h45Bg8C FoK7M=O",
    "'$Bjs3|W?9.\"bNtF4LR7A82~]Jop HI}{/CKX@<dGVv%-)r"
    "UZE+6xfuQkw5i![c:=,m;ge0Da1M^PhT&qY>*nl(S_\\#yzO",
    "_(fnDSz~Z@W,F!#MTidPHK3/Xe:Cu{k|%tLpO&cy [}9alv"
    "x.;-Uq's*mh\\Q]+b2E?NJR\"74Y6oGIr^8<=Bw)1A05>Vj$g",
    "hVa}lcoeC4t+)^6-?O~>{<_|5m$&Eqs:3(Nygin@0!YBrPR"
    "Tw;ZSDUzAMvH\"I.k=p'XQ/jWF7b12#,\\ux]8GJd[K f*%9L",
    "8F/jSW1uU5=TM?yt_!DQC)Z6.oXe ;s'04Oixb~{KP&[$|:"
    "w,@fIE<rm%\"hvL^q\\H>dY]Ac#gaBp3R7+G(-9JnzNk2l}*V",
    "sf='?hv_uq.(D#n&YWZ@kI0eMrziRU;{mXaw/GyS \"TLFQt"
    "HEl:421>o|Kpxdc5N3B)!bA-*6$9P,+V%<}j~Og^JC\\[]87",
    "-N=8\">0@z<*&xtcCbq}p^?J{2YUH.ErLsZ5g~:(6$khF,M%"
    "RDBTjIuO_Q')X7W]v+/!nV#KamA;f39|le1i PoySdwG[\\4",
    "F_y&3H8'd]bWGD!Vt|7e^Ak@w~TI[RO/XBUax:pSnJ=i#$ "
    "<{)\\ChEP*u(M?m52g0\"1,%+.jQZKYL;4cr9l-z6sNqovf>}",
    "&8j9x5*r+7(KAl>Cmv32MX,sfYFZ~IgPi#0:WOh<'HEcRUk"
    "Ly\\J}^neVqS|%[{wp-\"dt_b ao$D6T;]z.=G@1QB/!?Nu)4",
    "!Mlu*~8YHSnGgak@{pW^+vw,:j'4RhdobEBQ\"AF9TDm$\\q-"
    "yN]5/e>U=c%XKzVPC[xI&;(Ot60|}?)J#rf i.137s_2ZL<",
    "HN~?s9Bx=37oQR6X}CDmat_@K#8ZyE5*YMiSGhj-[r(eq!J"
    "vVp%lgzL^<O+U4u2Pb:)n/Tc>\"AFWfI'].|d{k,w0&;$\\1 ",
    "Qsu]*WeC(PEzS,BMVHp 9d;}$Y~xtZO[|a&iL?hXvmAlnUy"
    "4.Rg-76:o1k/\"w+IN'<3f0\\@%G8JcT{q=^j#F2_5rD)>K!b",
    "&hE]3~;CHor(AM|YV/L2p0*}yw+Xq-4vN{_xIR$c%f5 QiG"
    "z'WbealdTPk>6tS[KJ<\\nUmjgD1)\"^BO@#,!9Z=7.Fs:8?u",
    "u?{q|l/VW4sZPh=#91Jgn%[i5]Sm'^E@\"OaN6H0;o,:7_-+"
    "wAreb3*.fjC z8$XYp)x}&F<(>dvQIMkyG!\\TLRtcDUBK~2",
    "Go|s<b,HWi^-YFk&m[25>~h4CJ]7\"tBa%IqQzy\\_N8u*Mde"
    "@n. lA9;(T?P3pOVjv)0#{+}6K'1R!/UZxEDrS=Lwg$c:fX",
    "JdwSbm&AzKZ!T17*O=rH ${g])#.'5j^h}PYI_nf~k9\\@vD"
    "X,3ca/[U(;Ey\"<8e|xQ-ouG:i0MptWR>C?l6BNq4+2%FsVL",
    "N-p.l'@o:7]t\"i/F_Djrq;c^2e<?aB3LYQWwMR#uA( |m\\!"
    "C[~Xs68)%IPT,05h1}dzH9V4G&g+*>K=OJEkbZ{yvxf$SnU",
    "v,;?n@9qZ#j7&-+)$tz.62J ~^/mRC=BH\\GF(s4IS>fY:h|"
    "ira0%5lP'dQb!}<N]X\"xouU1eOKgpV8DyA[3cELMW*{_kwT",
    "^'#V xr1l(P7?OL$N!0zvg{9Y,ki<}R|jD+e/t\")ZH:TaCp"
    "o*JEn@]w=\\%GXKd3cU;A.u_-yqSbm&~[hIW6F4sBQ5fM28>",
    "IA=g]\"|3q07J>^_:&k?9E\\He~-.{NcQZ}Sh$BYWwUoTzlVR"
    "*@ F!xv%CLp5)/i'nGm<s1u8XKa+j(b[#MPydOrt624;Df,",
    ";Vosf[@Ia-BqZ&Tt'c+5}C<2E^7PbNk>rF|\\x?M3.J]U~Sp"
    "#L!A=0 Wm:Xl,1Gi9j_)O%nKyHwe(u*v$D8hg4Q6zY\"R{d/",
    "GCaBO2jN}H5/e;78WnA[FR:@~\\$'Ldt>6z|VyT(PgDK]k<Z"
    "4XY_uq^\"I&.ib*c?o1wr%+hf,E3s!Jx #lv9-m{pSUM0=Q)",
    "mL#\"[27BPO|?^G{03eXwkn9b(/\\Zd'qJ=T*Yt}SM_Q1,rlv"
    "j]NFyRI:E&ACz@).p5o<%H4si !D$xUfV;WKg-6+c~ah8u>",
    "gTP=)9jB*fH'b-eSXR_E$^ay3J!Gd{;A/Zm:<p2wWUOMs~0"
    "4#IzL|1@KYQ5 (x]u%cF>\\V.ovktql[C+Dh\"n}&8N6i7,r?",
    "hoJ(Y$g!9SUO{<Mz24F]I>s-[Qy~eq )_Klkw*153RW:%+}"
    "t@T'NP|7j\\vAbfGEu\"BaHd=rp/^LV0ZXc?,&m8Di6#Cnx.;",
    "+dlZj~&*oPVzCe35I6\"L hJ,;$!ay'.uQBs#08TY(:D|wbS"
    "UpR}_1xi-?K]Xnmvc%<rf9qgHWN2[M{kG7>@4tOE\\^A/)F=",
    ">vh|4H\"Wc!eOFA<]ET*50bn:RN~s#M{rG[UtS,D_oP^)1$j"
    "9u;k7%qY6m'K2i\\}38X z.=BpICVJgad(fL&@ylxZQ/+w-?",
    "mP/kN4c;ExS0L\\yuVCsR Q\"G8qZhYBj_[F3e{r7t5',g:=&"
    "oD^-6dA9iJ@w+X(U>a%2|!HMb1~]v?.zW<I$O)#}pTKlf*n",
    "r~s^5}2AfvI6nw%'[:,utlE+O 9=.1JX]LM?_P$Gz-y<CK8"
    "0imb@3DpRhg>&|YT!#Qq4xFU7aNSde\\\"VWjkZ/o(BH*c;{)",
    "r+<1|W%gq[\"Ne HSi3mk]\\8!'K2Y4Zj{BT~R5/:aI-.)_0;"
    "fVd6D}>AMc#nU@,lsFPwy(z7u&btJEL^Q=GX?*Cpo$vOxh9",
    "Ps(h-2#cAdRuNI_w!+iE:BkJgV3@~e%.<4voWyG$}{Y'07="
    "p;TqrzLb1X*x& fS8,O)?FMQ]/j\"^UZ6H59a\\C>lK[mtn|D",
    "170,Wxgm]M83h<\"Oi'E=!wX FG&HL\\|f}CBt6I(ds-ob@/)"
    "95kNy+SD#zUQARqr*.vJ;^Ynp%Z~:aV2je4?KT_Pc[l${u>",
    "H=;YbB'9/zCZ]Xf>|k-_.j\\LTnesK<v%r&0\"h*RG:F8SVAt"
    ")7#DxU?+4cWMEua65dlO3 ^qJ(mi2Ip${wPg1!o},~@QyN[",
    "7tY4c(WAeQP[pC|#azlR89Z\"G.0}LMu/s3:$fb<VHy D&x'"
    "j!2>hFr15{+\\%N]nvmqk6)ig^B?@=Oo;XEIwST~*UJ_dK-,",
    "?\"H,pR~x2v6y!_l^zm|MN:B{@(-WwYsL;4Ena3QGuA[o=#Z"
    "UCOd\\e.ri'F7/}cqSb<0TjKVPt9$& f1kgDh%X*5)>+]8JI",
    "h\\T9XaA0V\"JKdt.&Z{YQ$'2icq~b]I%D@jEf[+N<UB}3lWe"
    "F6LukR(?P*1x85#;^7_-n|mSvMwp:z4/>sOy,gCH!) =Gor",
    "xv&!6y_a@do1ZB{M'F8DPK^wJOn/RAEiN2S[s5Q7#0h%(ru"
    "\\<q,|G4Il3VL]kep9+HU*?>WzY\"cjgT.b)C$f X=}:-~m;t",
    "<Xa$v4em_3G\\i:ES1jsc~PoH|)Q NOu;Dr!ZB]=zV>k}RK5"
    "YMW-?2[th.C#Jx*Uf'%8IT9wA&{6^dp\"y7Fqb+@ln,(gL/0",
    "15HE)~GU[bf!Mhn$aWyg@Xi,uO |ed%Cxl2B*\"c9pAI](\\'"
    "zvV3#}jL;4oJ-Q8{:.Yr/T?R&=w0K^DZ><Fqk_S6Ns7P+mt",
    "}Q 5rf<4^j:|'wGgISKA[*v.WyXsF0TpUh@J_HeL/{a,N-Z"
    "$z9!lq6\\7O3Vdc;%8\"mx&)=?iY#]RnP(CDb+~u>Mo1ktBE2",
    "<ISK/LYwjhguVNbOFJ l_CP^A&$~i+-y\\zURe8%k?}3q.x)"
    "cG;D(o9f1,mEBTpn0dHa>4*ZMQ:s'r]v@7!{5W=Xt[|#62\"",
    "_[ANu/\"ya<4MQ!\\EZY]oPb(59k%G2S?dmOC,Wn6@3qD=8{F"
    "i7v}Bt0sVRXjIK:h|>1Jp-gz$.L)&Hxl +;e^c~rU*T#w'f",
    "UETlM&(9.BWm[,2hCHXwQ]Ns7\"~@gDZJfr{%=-+t<>Y?AIP"
    "uG^)dc|e845z}a:V*bv_L/ OF'x$KSinpRj;qk1\\!306o#y",
    "{LeBn;ZgSwH6Jp('W}<\"!:=oyC2Qv\\maPdh-cxr)MY*@VD>"
    "N180+]^FR3X_[&OG~TjIz54.U,Ebu7t/sfi#Al|?9$K q%k",
    "{YuL>P6+j[U3\\*|i,RC7eo$%2IrM'Vdt8T:hqbN5@awk?E0"
    "~c(HlpWK^n9#-/]&DAZv.)=m\"BXx4Jz ;sfQ1Sy}Gg<!OF_",
    ":aP=Y2J?Af70y_-S\\,vzp4qdcC)o6O8QF|jR%+1V]*DwsE<"
    "U}3/kuW[#9KxXI^e@H\". >hTtgG(M5$b;rZ!NL'i{mB&l~n",
    "'9$FnGbziE[x)Cf=Yq&K]Rl2_eO1adJ-\"B~N,oQvc({?\\y@"
    "TZAg+mI^Vr%|5j6*h3.D8#H; L}7w4/Ps<:MtX!>W0UuSkp",
    "_gB|G\\X9RlIEvDihHcAd<r@MC-[x?F5eq8J70NPU={WbKan"
    "o}V'zmt>.L]p:Y(,ys$/O k^+4Tj~6%QfS3Z\";!&*w12u)#",
    "H-\\^G{q*7KICf@? >]/h%)(5#A$4Z_F~ePa6R}ML8B,nvrk"
    "zUDl&gp;wym\"1'tY:QosEjV09b3O<[!uS=xTJid.|WNX+c2",
    "W{,(6K=]17tUV8!ghJ>FMu<pk)Cr4~H}3mAe\\\"q@_&vld#b"
    "*0:/Q|sy$jDfR'^w;[+%ToP9X5OSaxzcEZ2.n-LYB iNG?I",
    "'k%z9;w?c:7ST.5ZeaVW<^j$xf>6[-2QR+XvP _@(r\"MlI1"
    "bB{30p=A|GOF!]n*#U)},u~d4tyNgo/LCi\\mYqD&sEhKH8J",
    "5WmR;^\\:u#v(xe7c.$DT2N6lJ,Iz[*0C!UZFgy3}br?=G<f"
    "pdaABEQk+VwK\"_8]{P4%s>MO~X9L -q/oSt&')j@in|hHY1",
    "z+o6vr/k7tjZ{!E><ds?u&V4mU,|B2-Pf)RO.bIg FXn30@"
    "il'%#;cW~Cq:$18awJQD\"Tx^\\[]Ye*A}HpShKMGN(5_Ly9=",
    "I4tl9L@^J2,B\"x fuP1}Z\\MNU(z=5&8kCgcD+%Qb/j#:Oq$"
    "R'aoE][.e)>dGhYwvVTs;yK7_~6i*0m-SXW|<Fp?{!3AHrn",
    "Mz>pOmheZ#+Qjx_oYbu\"N7cPv GLngW*!$-[&S;1V^@|6aH"
    "3?/r0Xw~8\\{T%yfA<Rq.K,tCs2JB:4(l59'}dUEi)DI=F]k",
    "Ky|k~m4f:JwGP+*)'2D.Q#>W<!x?Bg$t{q1_HeOslZY,&C6"
    "u[zU\\%(9]c5IXLp/MEN^h-V}AR\"7vanT=rbo F;Sj83d@i0",
    "{\\~G_rJu&1CBk4(8#p)*+[j-OQ!Rn9]YS0qL|>}\"wNE'Z/o"
    "5ve^l? :<M2f;D$g@msX.P,IKTF=za%6t7cVWHAyUdbx3ih",
    "<^#w0L4f1lY/SC@(-'6T=%AOXR rou,M$PpcGQ)gq?+&y8v"
    "s7m|:ZdU~!HJIBz]ja9*nW;5}hk3\\VE_eDx2Ktb.iF{N>\"[",
    "zH\"i_G4utj[;wb7|#ykB+xP.LV0 T!5I9R:m&Q$EWas1}q2"
    "]'DKdSoNvnOr(AXZ/~-F8?^@h<=3,){\\fJ>MU*p6glC%ceY",
    "CQ+kRhyS(*Wi6Ia!_)KLebn2xf^1T\\As5-[XNq|YOP8&G9,"
    "l$4%?>]F jzJ3Bv}Z;d@UoEw\"DHu':<tV.mr{~#Mp0c7g=/",
};

// The key for a variant v and kind k is at kKinds * v + k. With the seven kinds 0 to 6, index 9 is
// variant 1, kind 2, and is derived; index 12 is kind 5 and is used as stored. Lengths may differ,
// as each key wraps at its own end and runs on from the head into the content: a key of 100
// characters meets the first content byte at position 317 % 100 = 17. Variants are tried in order
// when reading, and the last also serves blocks whose marker no key reveals.
const char* const kStoredKeys[kKeyCount] = {
    "N<Wl%?9lPQ@c2YckE>vnTROQYD^i>^*<%tc5nSG\\Vkat/Wc[\"qa_tBy<QpPH7L}^*LnM!VAVRxfxJ"
    "^xq]rv|=g/:Ox)~7QvCR='@_=|m,BR~w*8V!5q<RFf#(7i;b\"G&^Rp'4Y4bDH=Iv^j$N_",
    "1nL]&.zPaIu[jp/}Eg.>oF=RPEY}qKBaoO$FD~!V7}I/9qT0-Q1yO\",;QHkcXga, Z7LU~ 9vYRLd"
    "cf,$SL'@UL9NDkH<]Z-O[jJPqZ5u/dP+6r,X#P_Ah+4sqKrtU/%#C7mx!\\Prsu1oc",
    "74U+\\C! 3\\PEc;o%(7pEWQddolSqBEfR .;l9Ca#QE ;ki8&$0Q3#9%vep<.[[>?_&BW~7!gi:j&b"
    "cj E:j}Rm~p^\"_%2ve_F3[+.4(",
    "S[z^~Y\\k;PnQ.p,Bj~7]$orC5|X{@5P$$;yTb!gPF|k}fD8d\"7rxH-oKn^b80;s+9ZauEm\"H>xggl"
    ",4_RZA9^Jb|CN-v#I8q9?g[0]r>[d-|^A(DtQ\\P^.PK@fVg:OIyc^2@}i@X)*[',e6;t<k~I'vM_r"
    "hb,B-^bo|V3G]\"eeu 0Oqyw0Wak]9jrH#9UqTsYIw?dDwN[C62",
    "y1wl*x3dtWl()jmN])O#.*wF,%bG!ejJsscMP-^|Sg7;j@rU';GMR.GsVV!F5vp1)fRipRAuL>R%7"
    "1:PkveB^JOCk9/C/as7j\"a]!x|42-^C@!CnwK5rMQRcgB6Qcq9%<N0Ce#}2srp9o;o_!}iK\"nNl.-"
    "F?R}v2[STp.9-(",
    "nwa<FNK^C,2\"qWwMERNfe=D*\\/wKD;{3ZkvL~v}!9({Yc3@u?Tg:M;rL\"#RIP=!+=T@t\\'~-4O ct"
    "m^JTg]2 ;x5Z~&*@r+3n%AaSG>uvB]sOK;$w;If|]#n_jJ'f5Imfs2vM3l0cZ+= !|0pw0>w;<m}<"
    "lh(bPwy{ZQ>0BVy\"@3L-3-29{y~]+\"wp'ilc0S=2uB2.=@f\\U20>'|Q6b6wj\\tZ[b0zod{OQ|x?6",
    "eb@uUFq@\\WH%(tcXQ ]dvrzp3nm{SYJJCat<^3]PhtKf2J2y!;aUZbU$s-S ]Pi@Kcjrt0P>sV~0F"
    "c!5IkKn+Xg_e )~A.?qc IOQy\"jSLcM99/U.$-6Hp@XM#Q}%<$BhTn*k<P\\.~stolQTNT?i]\"TiiR"
    ";.(5I*8CbB{bI('XHsJK$fSr+\"mszilr-d!R,@M+L'?h_{VI(Xa/l2^8IZXwOjJ5D_",
    "\\!aM{O^gSn0Sq+DgR\"H{wG$o\"K2j'CU5tm8.+\"U^ZdR]v\\$n'{[cHDD;8%^jX^]S;Q=h)?uH]J]M1"
    "0DUC/Fw|zRq$p,^mlN\"#%O p(Mo?7 //\\-/;>m!buqSct0gi!Ye",
    "ty*]wpgjP6&JN0nEuCd$zdpLcgP~5\"2,y#/3\\\\H ;C[tB?O9cTt?o&p[Fje!;FsI~n#j'2Ep,t^3?"
    ")?;?9zS@\"I!b!p)lQ-FT2w{wqh;qGQVAwHLd\\<%<|T=p?Fv5[y!mJNd",
    "n;%n^xbAo@[ /tJ9Brde_2#:S9_FXlXmJ&_v)m _4Ix;?j=s4dN6q(.z9.RG/hJ=*83(QM/qr|nM1"
    "WJjf9H#cwUG\"?6TP}S,Go-;xPLs BFg!^N\\,(K+{s$rm@Z,wAkej#N?)WV({,^,,Pw#q5sW}|_uP&"
    "doB*7PPrq4ffKiKSFg;O3)SWPV1|sNooHm8dRXg8o s6FVC,NC1ak,aE2?h!R0(g93yGF(U",
    "CF}1W\\7!0IAHfB'#/ LIw~ycJ#}}PaHAHQX3AjL7q|c'D\"6\"|BQlNSEUh4_Ydi@F*-_!@BemSwJ_^"
    "s.q)%p*:}@eJ'\\6h5K :gAp3(Kj_.vc o@fF2oY>nc1l_bC7,1A^! ,zW*HjW6GMM[)\"v%MH)brm1"
    "E7(xmA{t9lr*Xt#3Z nd?f2R@qB8",
    "}6(Dd8+CTqF#al7~49AnR O4<0gcfb\\/JcCD:]4QKpF8@w)W%.3 e?pb66zpIy&f~bdY*r$6m2/t<"
    ".8Dh7yrh;M/OHHm)wXu*_\\~)ds(d)=\\Iic#PRjd)W@=MKG<WC)M)kcu\\C5",
    "xD,(2N>&N0j,HenTdRKme-}XXY:X{$C+4kUoIaCQc97HT{$]KR@r24x:[+lnHg<l\")#C!61Zw>?DS"
    "%.)b%r#L8pB370x)]tYVUL#j:F=z4;Sa2kB#qVwg9[,F27CVXt\"l#'*\\G#tk^P_}!lx!ykI6%*dMK"
    "Y>KTsxrG/pH,h}jD<'!;7\\Tc(}2@|7kY!1P]HfQ%x]RRNe>z<jf.Z!(9tv<qW",
    "3~Dl9js?L<Arie7!iV\\BD@O/kc<h$K:<2X2KNQ!RO2tAdz|BNnKhOeL(?dZC/o*Y/7,btI910poN!"
    "'%wq,GXC&v;tn?!lR#SXbQ@2ntd#[WKln{V;CE9?'lN)aNp^@ evnjL<->TSuZVB3HfL%:Pnpe;8{",
    "u'GDCB[6*h27SbvEHxGh8&J:8%fUJJcWj2KN0*[(9!.;!LG<?HV5CX~:7z!_Ov%0A1^Aql@(p(cpM"
    "[935T/*qki3EMRskwRXh-SpxD((A8@J[3+)FNkxq%T{B/<r UOK!cw!6&GU\\\\p$;clFfc 8*5Z>Jc"
    "?T]",
    "2>:+3^\\r@c6\\JaOALE7(_+Qu7Y9BdcXi4^RM cSy.h(sf.KJ!wGjnhHj;_YSHtf)b;5p1y/.mc)C}"
    "O4M|N=_)9U<rs0z-09/OdNVKpB@>JnA[L\"AO3tw6\",in:$qTtEMuF?o35N&SeMsKF)|7zC/.]nd!%"
    "#lFIQ<x4V[X):_F_d,OQa(Q:Por%?O?@#+7\"5R2'~8hQ'r/[sY6Tj[++-Vu3c?4)M];U+Yec+j/d",
    "\"|C=,//OO=xaP%|g2T9\"'#6GYt,tj{foA|iU1Zv^au:o\\aMd&6Pctfr107Z6\"8AQcI}O\\56Gs.!E&"
    "#M^^?8tH0I\";x='K-:ypO:f7f4Uaz5DP$l]@?0A",
    "$rsXHa{)Twy=Ox?=X&YfY] t(ww(es#nWz*Q&nxu)FBXQ=o+A zPp4*&6GK,A*IuV<>\"IrPgE-lvx"
    "1tzgB:j}@X&#1:1gx8l#lEafD*d}^11GG&AGJQ&}pe6!!uHO*!6PKYG/n^;'l9RU/Jx\\9B,g8[0c{"
    "KKv|abC$f9IHCUf4/",
    "V4}Ca>l&Cu>tM7H]|KIZ7y-eqmWi,3a7b#3ZJ4;cCKM_~kNd9\"TRwD?p=;#(XJh1[T5}D '28$~q@"
    "Th?*ri~F&qvw-u~'?$?HPL(P)HLq#',1;!GH:#Q1VG,$,k$n,HV4lx2=38k+MMsYmu$cm8fQ%H&cm"
    "!bRf(nR]\\sUNh EVUGxr3x<WUyAD,",
    "iY9O5p^K\\l@Gk&d}d>NIi,Gi[3rxUE5nX\\[aNR~Y:rbWM7{:;=tUe7ygK&^o==UYJ~z0lrBX\":%Y~"
    "<nGG&aKTJY4Ewg],V)<\\oi;7NHi?m!>$PNbtb=d e IA>~(,M7~3\"T3EQ+/Y#fH\"Q",
    "{8\\~k89ba%Nm/qQ\\wAP]]p?Q?D@|.c>KQJrxnaSJ\"_@.r*S*<ZvaT1eCy;:Ik~,;%xAL6tX93)aM?"
    "YII)f'mXwO+ !s\"k\\A'Z#[?qY}(!fa|;Lpw%\\i>8hE:p#7:<fy2|{}}=%t~];63b6",
    "CIP.8</a&}5!rjO;}4wYlFK,}4TXert)M0qq*\" Iy!6h,n~bR6uOQExg;q1&5acJ;(YrgSE,&VoL0"
    "k&cI8t9&D?YIDoa]~Ymol{_4Fk.&\"1L0?wfv[jN^Cl6AA3uaZyfmZr3T[:$:1%6U][YHd\"#)J'R4z"
    "=pjs4b*,_;i6-fyq_na*608A[erBSC\"J^GH&epGC@[5'|p\\s#$_k[lxZW39",
    "~{,4u]@\"!dTxd{)JuV\\-eMH.ouZVm.F]{\"=d\\&LC6/CJ+3AEqy}m.?8h\"WQv\\+V=^&+rnL~n[\\&7@"
    ";9VnD]d\\r}RU>-V:bQ<4nsod(mB.v_/#\"- >f3F^H=^_Z0m_[FW=YoxNoOO+UXSM))f!6$l-PPfNM"
    ".R=M95]O_>7l",
    "l5tTl|nRl;VL'q03't*#gKFVH~DGP'qS~VaX@.Mv>@4Lkkq?N>h'vQ223f*@Pc3SEwgza{H:\"g/QZ"
    "j#wnRs QmK95x\\-!io3Pv*lW!U\\b4$W@4M5R:pnT\\X)",
    "6(n-BJWVbQxkXr!f;[h!'><Vz{DXJH4g1ol}a<f\\zo,CI'gf(\"QIQe1$mb%4NeQM?Vu=X??M~F/Vd"
    "m!Lg_#h#'E?u @*kmN.v{2cGo0y.|(hCY)U/9@#T^",
    "4@WWx[ZNN4~?+&E[SO tcP.\\':g' Sk#y(8A=LJR0}UXBt%b$k~bs}5%{lEr%Cm:gu>x0a&K#4[si"
    "%!Ptt6vws)'*M <JM)r{cO1+6(=O+tGu|wyTLKnRl@k.C%v ;RpFdf{q?=jj[]B}+XW,9NfhV:9KH"
    "k<'^v2:US:v<f",
    "aD)C.^Wb!\"7NK3 Gp0 .6su9L[9?%?xFiF=oq[$r*o0Ub~n}nIG,&1kU!?\"(Tn'A ny;[E)Pw(6'k"
    ">6@7g#?ta,s>A3|LjJg@glJ<4A-TkKhI<X-%&UgUd^9*t63X!<cLXgGa~H'0>fD",
    "D'{q,FPef<9Gx. c+behyqblD5@t27H@gE*qFUX+:0!RGHGSI;Q]<7|tIE$Ab%q6H#M:G7[Zq$^P9"
    "RqG\"~IMJDnclkO8~9MS=lE&wqf8uJ4 Vh",
    "Eec}m;i9>\\@([bmW%0\"O'cx&%-0BN<E@ST0P/h%2kdj3=u\"J6sq_t/H[a$7jQ0m'P2NH?\"to.K9-O"
    "E9Ruuc*<$cVpk_I97_nG+8\\]+cZrX7xV/B9./xI JF>D:WRP._aPoT*D$+Xv,YYz( 54I?",
    "4<uqa7+oT9oU=dkCG|.pa*mt/9|JH_4\"hN^9Nsez]>(evb&nf](YZ+qovPYEg'9}0Xd5OfB-55UQ_"
    "pQG@ZgT3aGB_(&C0]\"Omv s942Ro#lm0",
    "oo?MJ{p=l#/r*5Y+LQAW8<Lb#\"4GmE<@6>4mg'^anrqEzNQ>H5B#BJ\"bd?+vF'!peUgXfU})v>u!E"
    "Gkbofun6P\"u%%<nJ{%^1oUrJm\\ZooeK)mL!Gf*W<s5p-]L RBbN3B230^uXaS>.Fyu?5qlP='Utyk"
    "G:_jS0>Lu];J'k&HDsI",
    "8't]B>] VY4sP3TWg6$Lh g}nio7@{OS ua]]jzjmJ~yBa<E.Q,8xS{BVn%J{\\iZ_vAkouxzH:\"VV"
    "+\\dY)Enh;2;v1-S$]Y+:<p@^v|HG7V|~mFePdwRN{+<jLw~s[2II",
    ",B>]UaRobxPGak:E~u'Qp{V7$2&[KP%P0!}H~oxjll(DqsR}0XCQ4vSmINzh!|P8#PX7gDWc#o\\sv"
    "<T'K\"a^ WxGG%qB6Nk\"Xux)NS$\"^.Fs|lc9nyDN(sgx<^D.=U-,e-Y0;dH wz^Sm[|>#~}:barTI["
    "&$",
    "m!_t9ww$b\"Ey\\lj<{xs&2DvqVAr~TFe|+86[\\G<k c<>EUmbYy~:+[2:Eno?1\"q&W)'7\\>(^;< !+"
    "JTNFmb\\i\\PW*vsu<!|[D&w/iN^RT7e8|Q[sdA3|tM4{9psYp:y0CC0ENJ5Nn%touZl!d(^[5Hy.jD"
    "CzV))KvT==1U3(3Z{T!E)3a.TwAX}ZX8v&T&/_M@tlVgY|-0b9)+]m^m>dH6dyc",
    "@NS5%ig#&:}by.N=l,-#8p%9>DX;4|TamOg2\"2,?S\\Kr+8QbiFIp+nFZvm6\"&>/^foW24aI%HoUKe"
    "j@^<_^2kN3k|a(gWPps'8e\\nidI!0i92I*jM8q=YpmeB/EEI,VWEMovg3S",
};

} // namespace kx::scramble_data
